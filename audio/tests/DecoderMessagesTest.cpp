// Text a decoding library writes to standard error: kept by the file the
// writing thread decodes, each line once with its count and without the
// library's source position; other text still reaches standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "audio/DecoderMessages.h"

namespace reviv {
namespace {

// Each case gets a fresh DecoderMessages and feeds its writes through take in order. The expected
// summaries show the bracketed source position and the "error: ", "Note: " and "Warning: " kinds
// removed. Kept lines are joined with "; ", and a repeated line gets " (N times)". Only lines
// written as errors make anyError true.
TEST(DecoderMessages, LinesAreKeptOnceWithTheirCountAndKind) {
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        std::string summary;
        bool error;
    };
    // The bracketed prefix is the library's source position; the first case expects it gone, with
    // only the text after "error: " kept and counted seven times.
    const std::string dequantization = "[src/libmpg123/layer3.c:INT123_do_layer3():1801] error: dequantization failed!\n";
    // Last case: ten different lines a to j, then a again. The summary keeps a (counted twice) and
    // b to h, eight different lines in all. It reports i and j only as "2 more lines", so a repeat
    // of a kept line is still counted after the room is full.
    const Case cases[] = {
        {"nothing", {}, "", false},
        {"an error seven times", std::vector<std::string>(7, dequantization), "dequantization failed! (7 times)", true},
        {"notes are no error",
         {"Note: Illegal Audio-MPEG-Header 0x55555555 at offset 2393.\n", "Note: Trying to resync...\n",
          "Warning: Xing stream size off by more than 1%, fuzzy seeking may be even more fuzzy than by design!\n"},
         "Illegal Audio-MPEG-Header 0x55555555 at offset 2393; Trying to resync...; Xing stream size off by more "
         "than 1%, fuzzy seeking may be even more fuzzy than by design!",
         false},
        {"a line in pieces and two in one write",
         {"[src/x.c:f():1] err", "or: big_values too large!\nNote: Skipped 6 bytes in input.\n"},
         "big_values too large!; Skipped 6 bytes in input", true},
        {"numbers in brackets differ from frame to frame",
         {"[src/l.c:f():1771] error: part2_3_length (3709) too large for available bit count (2016)\n",
          "[src/l.c:f():1771] error: part2_3_length (3972) too large for available bit count (2136)\n",
          "Note: the frame (12) at (x12) is (short)\n"},
         "part2_3_length too large for available bit count (2 times); the frame at (x12) is (short)", true},
        {"past the room for different lines",
         {"error: a\n", "error: b\n", "error: c\n", "error: d\n", "error: e\n", "error: f\n", "error: g\n",
          "error: h\n", "error: i\n", "error: j\n", "error: a\n"},
         "a (2 times); b; c; d; e; f; g; h; 2 more lines", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderMessages messages;
        // A write may hold part of a line or several lines, so take must hold text until its
        // newline; the split "err" + "or:" case checks this.
        for (const std::string& w : c.writes) messages.take(w);
        EXPECT_EQ(messages.summary(), c.summary);
        EXPECT_EQ(messages.anyError(), c.error);
        // In these cases empty is true exactly when nothing was written.
        EXPECT_EQ(messages.empty(), c.writes.empty());
        // clear must leave the object as a new one, so one instance can serve several files.
        messages.clear();
        EXPECT_TRUE(messages.empty());
    }
}

TEST(DecoderMessages, ALongLineIsCutNotOverrun) {
    DecoderMessages messages;
    messages.take("error: " + std::string(1000, 'x') + "\n");
    // Seven is the length of "error: ". The result matches cutting the written line to
    // MaxTextLength and then dropping that prefix.
    EXPECT_EQ(messages.summary().size(), DecoderMessages::MaxTextLength - 7);
    EXPECT_TRUE(messages.anyError());
}

// Several threads decode at once, each listening with its own messages,
// while another writes to standard error without listening.
TEST(DecoderMessages, EachThreadKeepsWhatItWroteAndTheRestReachesStandardError) {
    // Set up before gtest's CaptureStderr and before any thread writes, so listened-to lines can
    // be held back while the rest still reaches standard error.
    DecoderMessages::captureStandardError();
    constexpr int Threads = 4;
    constexpr int Lines = 500;
    // One DecoderMessages per decoding thread, sized before any thread starts, so the references
    // the threads use never move.
    std::vector<DecoderMessages> kept(Threads);
    ::testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t, &kept] {
            for (int i = 0; i < Lines; ++i) {
                // Listen lasts for one line only. It routes this thread's writes to kept[t] while
                // it lives.
                const DecoderMessages::Listen listen(kept[static_cast<size_t>(t)]);
                // The source position changes with i, yet each thread expects one line counted 500
                // times, because the position is dropped before lines are compared.
                std::fprintf(stderr, "[src/lib.c:f():%d] error: damage in file %d\n", i, t);
            }
        });
    }
    // This thread writes without a Listen, so its lines must pass through untouched.
    threads.emplace_back([] {
        for (int i = 0; i < Lines; ++i) std::fprintf(stderr, "line %d of the program\n", i);
    });
    for (std::thread& t : threads) t.join();
    const std::string reached = ::testing::internal::GetCapturedStderr();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(kept[static_cast<size_t>(t)].summary(), "damage in file " + std::to_string(t) + " (500 times)");
    // No listened-to line may leak to standard error, while the first and last unlistened lines
    // must arrive.
    EXPECT_EQ(reached.find("damage"), std::string::npos);
    EXPECT_NE(reached.find("line 0 of the program\n"), std::string::npos);
    EXPECT_NE(reached.find("line 499 of the program\n"), std::string::npos);
}

}  // namespace
}  // namespace reviv
