/*
 * Tests that run WaveFileReader's conversion of wave files into engine samples and check its
 * effects. Sink, Host and Recorder write each effect to one shared log, in order, so a test can
 * compare the start and end sequences by value. Fixture wires them to a reader with a shared
 * inputActive flag, and run() starts the conversion, waits for the worker and returns the outcome,
 * so the log is read only after the worker is done. The tests cover the listed ending paths,
 * averaging of stereo 16-bit data, piece limits at 551-sample progress points, abort timing,
 * capture restart, thread-creation failure, deferred close and read-failure detail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WaveTestFiles.h"
#include "audio/WaveFileReader.h"
#include "audio/WaveMessages.h"

namespace reviv {
namespace {

using namespace test;
using Log = std::vector<std::string>;

// Everything the conversion does to its surroundings, in order. The worker
// and the start thread never write at the same time (the worker is created
// after the start-side steps and joined before the log is read).
struct Sink : SampleSink {
    // Every sample received, joined in arrival order, so the tests can compare it by value with
    // the expected decoding.
    std::vector<float> fed;
    // Half-open ranges into fed, one for each processSamples call, so a test can check that no
    // call straddles a progress point.
    std::vector<std::pair<size_t, size_t>> pieces;  // [begin, end) of each call
    // Runs on the worker thread after each piece with the new total; tests use it to request
    // aborts, closes or a second start mid-conversion.
    std::function<void(size_t total)> onPiece;
    void processSamples(const float* samples, size_t count) override {
        pieces.emplace_back(fed.size(), fed.size() + count);
        fed.insert(fed.end(), samples, samples + count);
        if (onPiece) onPiece(fed.size());
    }
    void resetFilters() override {}
    // Counts only the restarts that come before the first sample, so later restarts do not change
    // the checked value of 1.
    void restartCycle() override { restartsBeforeFirstSample += fed.empty() ? 1 : 0; }
    int restartsBeforeFirstSample = 0;
};

// The fake window: each call becomes a log entry. Holding the sink lets updates record how far
// feeding had got.
struct Host : ConversionHost {
    Log& log;
    Sink& sink;
    std::atomic<bool>& inputActive;
    std::function<void()> onUpdate;
    Host(Log& l, Sink& s, std::atomic<bool>& active) : log(l), sink(s), inputActive(active) {}

    // Clears the shared flag, as a real stop would, so the tests can check that input ends up
    // inactive.
    void stopCapture() override { log.push_back("stopCapture"); inputActive = 0; }
    void startCapture() override { log.push_back("startCapture"); }
    void inputReset() override { log.push_back("inputReset"); }
    void redrawSpectrum() override { log.push_back("redrawSpectrum"); }
    void conversionStateChanged(bool converting) override { log.push_back(converting ? "converting" : "ended"); }
    void setLengthMs(int32_t ms) override { log.push_back("length:" + std::to_string(ms)); }
    // The "update@N" entries give the fed count at each progress point, which the tests match
    // against multiples of 551.
    void periodicUpdate() override {
        log.push_back("update@" + std::to_string(sink.fed.size()));
        if (onUpdate) onUpdate();
    }
    void showError(std::string_view message) override { log.push_back("error:" + std::string(message)); }
    void postClose() override { log.push_back("postClose"); }
};

struct Recorder : ConversionRecorder {
    Log& log;
    // Set to 1 between start and finish, so a test can see whether recording was on while samples
    // arrived.
    int recording = 0;
    explicit Recorder(Log& l) : log(l) {}
    void startRecording() override { log.push_back("startRecording"); recording = 1; }
    void finishRecording() override { recording = 0; log.push_back("finishRecording"); }
};

// A reader whose worker thread cannot be created.
struct NoThreadReader : WaveFileReader {
    using WaveFileReader::WaveFileReader;
    // Forces start() down its thread-failure path without touching the operating system.
    bool launchWorker() override { return false; }
};

// Members are built in declaration order, so log, sink and inputActive exist before host and
// reader bind references to them; reordering would bind to unbuilt objects.
struct Fixture {
    Log log;
    Sink sink;
    std::atomic<bool> inputActive{false};
    Host host{log, sink, inputActive};
    Recorder recorder{log};
    WaveFileReader reader{sink, recorder, host, inputActive};

    ConversionOutcome run(const std::string& path) {
        EXPECT_EQ(reader.start(path), StartResult::Started);
        reader.wait();
        return reader.outcome();
    }
    // rfind with position 0 matches only entries that begin with "update@".
    std::vector<std::string> updates() const {
        std::vector<std::string> u;
        for (const auto& e : log)
            if (e.rfind("update@", 0) == 0) u.push_back(e);
        return u;
    }
};

// Steps every successful start logs first, after any stopCapture of live input.
const Log kStartSteps = {"inputReset", "redrawSpectrum", "startRecording", "converting"};
const Log kEndSteps = {"finishRecording", "inputReset", "redrawSpectrum", "ended"};

// Both clamp n to the log size, so a short log yields the whole log instead of an out-of-range
// iterator.
Log tail(const Log& log, size_t n) { return Log(log.end() - static_cast<long>(std::min(n, log.size())), log.end()); }
Log head(const Log& log, size_t n) { return Log(log.begin(), log.begin() + static_cast<long>(std::min(n, log.size()))); }

struct PathCase {
    const char* name;
    std::optional<Bytes> file;  // none: the file does not exist
    ConversionOutcome outcome;
    const char* message;        // nullptr: no message
    // Expected fed count; for 8-bit mono each data byte is one sample, so 1200 bytes give 1200.
    size_t samplesFed;
};

class ConversionPaths : public ::testing::TestWithParam<PathCase> {};

// Every way a conversion can end runs the same ending, after the samples
// that could be read were fed and the message shown.
TEST_P(ConversionPaths, EndWithTheFullEndOfConversion) {
    const PathCase& c = GetParam();
    std::optional<TempFile> file;
    if (c.file) file.emplace(*c.file);
    Fixture f;
    // 99 is a sentinel meaning "not yet set". The first piece stores a digit code: recording in
    // units, converting in tens, input active in hundreds. For example, recording alone gives 1
    // and all three give 111.
    size_t samplesAtStart = 99;
    f.sink.onPiece = [&](size_t) {
        if (samplesAtStart == 99) samplesAtStart = f.recorder.recording + 10 * f.reader.fileConverting() +
                                                   100 * f.inputActive.load();
    };
    // A path inside a directory that does not exist gives the missing-file case.
    EXPECT_EQ(f.run(file ? file->path() : "/nonexistent/none.wav"), c.outcome);
    EXPECT_EQ(f.sink.fed.size(), c.samplesFed);
    if (c.samplesFed > 0) {
        EXPECT_EQ(samplesAtStart, 111u) << "recording, converting and input active while fed";
    }

    EXPECT_EQ(head(f.log, kStartSteps.size()), kStartSteps);
    Log expectedEnd;
    // The expected ending: the optional error, then a final update carrying the fed count, then
    // the common end steps.
    if (c.message) expectedEnd.push_back(std::string("error:") + c.message);
    expectedEnd.push_back("update@" + std::to_string(c.samplesFed));
    expectedEnd.insert(expectedEnd.end(), kEndSteps.begin(), kEndSteps.end());
    EXPECT_EQ(tail(f.log, expectedEnd.size()), expectedEnd);
    EXPECT_FALSE(f.reader.fileConverting());
    EXPECT_FALSE(f.reader.abortRequested());
    EXPECT_EQ(f.inputActive.load(), 0);
    EXPECT_EQ(f.recorder.recording, 0);
}

// The last argument names each instance after its case, so failures show "Completed",
// "MissingFile" and so on.
INSTANTIATE_TEST_SUITE_P(
    Files, ConversionPaths,
    ::testing::Values(
        PathCase{"Completed", waveFile(pcmFormat(1, 11025, 8), Bytes(1200, 128)), ConversionOutcome::Completed,
                 nullptr, 1200},
        PathCase{"MissingFile", std::nullopt, ConversionOutcome::ReadFailed, wave_messages::ReadFailed, 0},
        PathCase{"UnknownEncoding", waveFile(WaveFormat{0x1234, 1, 11025, 22050, 2, 16}, Bytes(1200, 0)),
                 ConversionOutcome::BadFormat, wave_messages::BadFormat, 0},
        PathCase{"NotWave", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'}, ConversionOutcome::BadFormat,
                 wave_messages::BadFormat, 0},
        PathCase{"TruncatedHeader", Bytes{'R', 'I', 'F'}, ConversionOutcome::ReadFailed, wave_messages::ReadFailed,
                 0},
        // Every present sample is fed, then the read fails.
        PathCase{"DataBeyondEndOfFile",
                 riffWave({fmtChunk(pcmFormat(1, 11025, 8)), chunk("data", Bytes(1000, 128), 5000)}),
                 ConversionOutcome::ReadFailed, wave_messages::ReadFailed, 1000},
        // A size near 4 GiB in a small file: read up to the end, no further.
        PathCase{"DataSizeNear4GiB",
                 riffWave({fmtChunk(pcmFormat(1, 11025, 8)), chunk("data", Bytes(1000, 128), 0xFFFFFFF0)}),
                 ConversionOutcome::ReadFailed, wave_messages::ReadFailed, 1000},
        // 0xFFFFFFFF, as streaming recorders write it, means "up to the end of
        // the file": the conversion completes.
        PathCase{"StreamedDataSize",
                 riffWave({fmtChunk(pcmFormat(1, 11025, 8)), chunk("data", Bytes(1000, 128), 0xFFFFFFFF)},
                          0xFFFFFFFF),
                 ConversionOutcome::Completed, nullptr, 1000}),
    [](const ::testing::TestParamInfo<PathCase>& p) { return p.param.name; });

TEST(WaveFileReader, FeedsDecodedSamplesInPiecesEndingAtProgressPoints) {
    // Stereo 16-bit at 22050 Hz: four values per engine sample. An odd size
    // leaves a byte and an incomplete group at the end; the file spans
    // several reads.
    const size_t dataBytes = 2 * WaveFileReader::ReadChunkBytes + 1001;
    std::vector<int16_t> values(dataBytes / 2);
    // Multiplying by 7919 modulo 65536 spreads the values over the whole signed range, so an error
    // in the averaging shows in some sample.
    for (size_t k = 0; k < values.size(); ++k) values[k] = static_cast<int16_t>((k * 7919) % 65536 - 32768);
    Bytes data = le16(values);
    data.push_back(0x55);
    TempFile file(waveFile(pcmFormat(2, 22050, 16), data));

    Fixture f;
    EXPECT_EQ(f.run(file.path()), ConversionOutcome::Completed);
    EXPECT_EQ(f.sink.restartsBeforeFirstSample, 1) << "the conversion starts a new decision cycle";

    const size_t expectedCount = dataBytes / 8;
    ASSERT_EQ(f.sink.fed.size(), expectedCount);
    for (size_t j = 0; j < expectedCount; ++j) {
        // The sum is shifted right by two with an arithmetic shift, so negative sums round down:
        // -5 gives -2, not -1.
        const int32_t sum = values[4 * j] + values[4 * j + 1] + values[4 * j + 2] + values[4 * j + 3];
        ASSERT_EQ(f.sink.fed[j], static_cast<float>(sum >> 2)) << "engine sample " << j;
    }
    for (const auto& [begin, end] : f.sink.pieces) {
        ASSERT_LT(begin, end);
        // Both ends must fall in the same 551-sample block. For example, [540, 560) gives blocks 0
        // and 1 and fails.
        ASSERT_EQ(begin / 551, (end - 1) / 551) << "a piece crosses a progress point";
    }
    const auto updates = f.updates();
    // One update at 0, one for each completed 551-sample block, and a final one at the total.
    ASSERT_EQ(updates.size(), expectedCount / 551 + 2);
    EXPECT_EQ(updates.front(), "update@0");
    EXPECT_EQ(updates[1], "update@551");
    EXPECT_EQ(updates[updates.size() - 2], "update@" + std::to_string(expectedCount / 551 * 551));
    EXPECT_EQ(updates.back(), "update@" + std::to_string(expectedCount));
    // 65,537 samples x 4 bytes... the length comes from the data size and byte rate.
    const int32_t lengthMs = static_cast<int32_t>((uint64_t{dataBytes} * 1000 + 44100) / 88200);
    // The length entry comes directly after the start steps.
    EXPECT_EQ(f.log[kStartSteps.size()], "length:" + std::to_string(lengthMs));
}

TEST(WaveFileReader, AbortTakesEffectAtTheNextProgressPoint) {
    struct Case {
        size_t requestAfter;  // samples fed when the abort is requested; 0: in the first periodic update
        size_t expectedFed;
    };
    // The abort takes effect at the next multiple of 551. A request in the first update feeds
    // nothing; one after 1 or 551 samples stops at 551; one after 1000 stops at 1102.
    for (const Case& c : {Case{0, 0}, Case{1, 551}, Case{551, 551}, Case{1000, 1102}}) {
        TempFile file(waveFile(pcmFormat(1, 11025, 8), Bytes(5000, 200)));
        Fixture f;
        if (c.requestAfter == 0)
            f.host.onUpdate = [&] { f.reader.requestAbort(); };
        else
            f.sink.onPiece = [&](size_t total) {
                if (total >= c.requestAfter) f.reader.requestAbort();
            };
        EXPECT_EQ(f.run(file.path()), ConversionOutcome::Aborted) << c.requestAfter;
        EXPECT_EQ(f.sink.fed.size(), c.expectedFed) << c.requestAfter;
        EXPECT_EQ(tail(f.log, kEndSteps.size()), kEndSteps);
        // The abort flag is cleared once the conversion ends, so the next run starts clean.
        EXPECT_FALSE(f.reader.abortRequested());
    }
}

TEST(WaveFileReader, AbortFromTheWindowThreadStopsTheWorker) {
    TempFile file(waveFile(pcmFormat(1, 11025, 16), Bytes(200000, 0)));
    Fixture f;
    std::atomic<bool> firstPiece{false}, release{false};
    // The worker blocks inside its first piece until released, so the window thread's abort lands
    // while the worker is busy feeding.
    f.sink.onPiece = [&](size_t) {
        firstPiece = true;
        while (!release) std::this_thread::yield();
    };
    ASSERT_EQ(f.reader.start(file.path()), StartResult::Started);
    while (!firstPiece) std::this_thread::yield();
    EXPECT_TRUE(f.reader.fileConverting());
    f.reader.requestAbort();
    release = true;
    f.reader.wait();
    EXPECT_EQ(f.reader.outcome(), ConversionOutcome::Aborted);
    // Feeding still runs to the first progress point at 551 before the abort is honoured.
    EXPECT_EQ(f.sink.fed.size(), 551u);
}

TEST(WaveFileReader, RestartsLiveCaptureThatWasRunning) {
    TempFile file(waveFile(pcmFormat(1, 11025, 8), Bytes(100, 128)));
    Fixture f;
    // Simulates live capture that was running when the conversion began.
    f.inputActive = 1;
    EXPECT_EQ(f.run(file.path()), ConversionOutcome::Completed);
    EXPECT_TRUE(f.reader.waveInWasActive());
    // Capture is stopped before the start steps and restarted between finishRecording and the rest
    // of the end steps.
    EXPECT_EQ(head(f.log, 2), (Log{"stopCapture", "inputReset"}));
    EXPECT_EQ(tail(f.log, 5), (Log{"finishRecording", "startCapture", "inputReset", "redrawSpectrum", "ended"}));
}

TEST(WaveFileReader, WorkerThatCannotBeCreatedUndoesTheStart) {
    TempFile file(waveFile(pcmFormat(1, 11025, 8), Bytes(100, 128)));
    Log log;
    Sink sink;
    std::atomic<bool> inputActive{true};
    Host host{log, sink, inputActive};
    Recorder recorder{log};
    NoThreadReader reader{sink, recorder, host, inputActive};
    EXPECT_EQ(reader.start(file.path()), StartResult::ThreadFailed);
    // The start steps are undone in order, and the error is shown only after "ended".
    EXPECT_EQ(log, (Log{"stopCapture", "inputReset", "redrawSpectrum", "startRecording", "converting",
                        "finishRecording", "startCapture", "redrawSpectrum", "ended",
                        std::string("error:") + wave_messages::CreateThreadFailed}));
    EXPECT_FALSE(reader.fileConverting());
    // The stopCapture at start cleared the flag, and the fake startCapture does not set it again.
    EXPECT_EQ(inputActive.load(), 0);
    EXPECT_TRUE(sink.fed.empty());
}

TEST(WaveFileReader, CloseDuringConversionAbortsAndPostsTheCloseAtTheEnd) {
    TempFile file(waveFile(pcmFormat(1, 11025, 8), Bytes(5000, 128)));
    Fixture f;
    bool deferred = false;
    StartResult second = StartResult::Started;
    f.sink.onPiece = [&](size_t total) {
        if (total == 551) {
            // Called from the worker during the conversion. requestClose returns true to say the
            // close is deferred, and a second start is refused as Busy.
            deferred = f.reader.requestClose();
            second = f.reader.start(file.path());
        }
    };
    EXPECT_EQ(f.run(file.path()), ConversionOutcome::Aborted);
    EXPECT_TRUE(deferred);
    EXPECT_EQ(second, StartResult::Busy);
    EXPECT_EQ(f.sink.fed.size(), 551u);
    // The deferred close is posted as the very last step, after the end steps.
    EXPECT_EQ(f.log.back(), "postClose");

    // With no conversion running the window closes at once and nothing is posted.
    const size_t logSize = f.log.size();
    // When idle, requestClose returns false and logs nothing.
    EXPECT_FALSE(f.reader.requestClose());
    EXPECT_EQ(f.log.size(), logSize);
    EXPECT_FALSE(f.reader.abortRequested());
}

}  // namespace
}  // namespace reviv

namespace reviv {
namespace {

// A host that keeps the detail the command line shows after the message.
struct DetailHost : Host {
    using Host::Host;
    std::string detail;
    void showReadFailure(std::string_view message, std::string_view text) override {
        // Keeps the detail text, then calls the inherited handler so the usual behaviour still
        // happens.
        detail = text;
        Host::showReadFailure(message, text);
    }
};

// Same wiring as Fixture, with the host swapped for DetailHost.
struct DetailFixture {
    Log log;
    Sink sink;
    std::atomic<bool> inputActive{false};
    DetailHost host{log, sink, inputActive};
    Recorder recorder{log};
    WaveFileReader reader{sink, recorder, host, inputActive};
};

// Only regular files are converted: anything else fails at once with the
// read-failure message, which names the file and the cause. A FIFO without
// a writer would otherwise block the worker for ever.
TEST(WaveFileReader, ReadFailureNamesTheFileAndTheCause) {
    // The empty temp file supplies both a scratch directory and the empty-file case.
    TempFile holder(Bytes{});
    const std::filesystem::path dir = std::filesystem::path(holder.path()).parent_path();
    const std::string fifo = (dir / "pipe.wav").string();
    // Creates a named pipe with owner-only read and write permissions; it has no writer.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir / "folder.wav").string();
    std::filesystem::create_directory(folder);
    const std::string missing = (dir / "gone.wav").string();

    struct Case {
        std::string path;
        std::string cause;
    };
    // The directory and missing-file causes read as the system's error texts; the other two are
    // the reader's own.
    for (const Case& c : {Case{fifo, "not a regular file"}, Case{folder, "Is a directory"},
                          Case{missing, "No such file or directory"},
                          Case{holder.path(), "the file is empty"}}) {
        SCOPED_TRACE(c.path);
        DetailFixture f;
        ASSERT_EQ(f.reader.start(c.path), StartResult::Started);
        f.reader.wait();
        EXPECT_EQ(f.reader.outcome(), ConversionOutcome::ReadFailed);
        // The detail is the path, a colon and a space, then the cause.
        EXPECT_EQ(f.host.detail, c.path + ": " + c.cause);
        EXPECT_NE(std::find(f.log.begin(), f.log.end(), std::string("error:") + wave_messages::ReadFailed), f.log.end())
            << "the window's message stays as it is";
    }
}

}  // namespace
}  // namespace reviv
