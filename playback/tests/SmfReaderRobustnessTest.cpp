// Any bytes are either refused with a clean result or read without leaving the
// image; run under the address sanitizer this also checks every access.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "SmfTestFiles.h"
#include "StreamRecords.h"
#include "playback/SmfReader.h"

namespace reviv {
namespace {

using test::Bytes;
using test::concat;
using test::endOfTrack;
using test::event;

// Three valid documents to cut and mutate. The first is format 0 with running status. The second
// is format 1 with tempo changes, a text event, controllers, pitch bend and a long system
// exclusive message with a continuation. The third is format 2 with a division whose top bit is
// set.
std::vector<Bytes> seedFiles() {
    // The 0xF0 length 0x85 0x00 is the variable-length number 5 * 128 = 640, matching the 640
    // filler bytes. The 0xF7 event then carries two more bytes.
    Bytes sysexTrack = concat({event(3, {0xF0, 0x85, 0x00}), Bytes(640, 0x21), event(1, {0xF7, 0x02, 1, 2})});
    return {
        test::smfFile(0, 96, {concat({event(0, {0x90, 60, 100}), event(96, {60, 0}), endOfTrack()})}),
        test::smfFile(1, 480,
                      {concat({test::tempoEvent(0, 500000), event(0, {0xFF, 0x03, 0x03, 'a', 'b', 'c'}),
                               test::tempoEvent(480, 250000), endOfTrack(960)}),
                       concat({event(0, {0xC0, 5}), event(0, {0xB0, 7, 100}), event(10, {0x90, 60, 1}),
                               event(10, {62, 1}), event(100, {0xE0, 0, 64}), endOfTrack()}),
                       concat({sysexTrack, endOfTrack(50)})}),
        test::smfFile(2, 0xE728, {concat({event(0x81, {0xD0, 3}), endOfTrack()}), endOfTrack(4)}),
    };
}

bool oneOf(SmfResult r, std::initializer_list<SmfResult> allowed) {
    return std::find(allowed.begin(), allowed.end(), r) != allowed.end();
}

// Plays the whole document from `start` through buffers of `capacity` bytes.
void exercise(SmfReader& reader, std::mt19937& random, const Bytes& extraTrack) {
    (void)reader.fileInfo();
    const uint32_t length = reader.lengthTicks();
    // Conversions are tried at zero, the middle, the length, one past it, the largest value and a
    // random value. msToTicks must stay within the length; the others only have to run.
    for (uint32_t v : {0u, 1u, length / 2, length, length + 1, 0xFFFFFFFFu, static_cast<uint32_t>(random())}) {
        EXPECT_LE(reader.msToTicks(v), length);
        (void)reader.ticksToMs(v);
        (void)reader.msToTicksUnlimited(v);
    }

    // The start ranges over 0 to length + 1, so a start past the document is tried too. The sum is
    // taken in 64 bits so it cannot wrap.
    const uint32_t start = length == 0 ? 0 : static_cast<uint32_t>(random() % (uint64_t{length} + 2));
    // The seek gets a large buffer and may only report ReadOk or EndOfData.
    test::TestBuffer seek(32768);
    const SmfResult seekResult = reader.writeSeekState(start, seek.buffer);
    ASSERT_TRUE(oneOf(seekResult, {SmfResult::ReadOk, SmfResult::EndOfData})) << static_cast<int>(seekResult);
    (void)test::decodeRecords(seek.buffer);

    // Capacities of 16 to 215 bytes force many fills and split long messages between them.
    const uint32_t capacity = 16 + static_cast<uint32_t>(random() % 200);
    for (int guard = 0;; ++guard) {
        // A fill loop that never reaches EndOfData fails here instead of hanging.
        ASSERT_LT(guard, 1000000) << "filling never ended";
        test::TestBuffer buffer(capacity);
        // The limit is one past the length, unless that would wrap to 0 at the largest length.
        const SmfResult r = reader.fillStreamBuffer(buffer.buffer, length + 1 == 0 ? length : length + 1);
        ASSERT_TRUE(oneOf(r, {SmfResult::ReadOk, SmfResult::EndOfData})) << static_cast<int>(r);
        (void)test::decodeRecords(buffer.buffer);
        if (r == SmfResult::EndOfData) break;
    }
    // A tail of the mutated bytes serves as an appended track; any of the three results is
    // accepted.
    const SmfResult appended = reader.appendTrack(extraTrack);
    EXPECT_TRUE(oneOf(appended, {SmfResult::ReadOk, SmfResult::BadFile, SmfResult::OutOfMemory}));
}

TEST(SmfReaderRobustness, EveryTruncationIsRefused) {
    for (const Bytes& file : seedFiles()) {
        for (std::size_t size = 0; size < file.size(); ++size) {
            std::unique_ptr<SmfReader> reader;
            // Every proper prefix of a seed, from zero bytes up to one byte short, must be refused
            // as BadFile.
            ASSERT_EQ(SmfReader::openMemory({file.data(), size}, reader), SmfResult::BadFile) << size;
        }
    }
}

TEST(SmfReaderRobustness, MutatedDocumentsAreReadOrRefusedCleanly) {
    // A fixed seed lets a failing round be replayed.
    std::mt19937 random(20240531);
    const std::vector<Bytes> seeds = seedFiles();
    int read = 0;
    for (int round = 0; round < 6000; ++round) {
        Bytes file = seeds[round % seeds.size()];
        const int mutations = 1 + static_cast<int>(random() % 4);
        // The empty check stops mutating once truncation has removed every byte, since random() %
        // file.size() would then divide by zero.
        for (int m = 0; m < mutations && !file.empty(); ++m) {
            const std::size_t at = random() % file.size();
            // Each mutation either overwrites a byte, flips one bit, writes one of six bytes that
            // carry meaning in the format, truncates, inserts a byte or erases one.
            switch (random() % 6) {
                case 0: file[at] = static_cast<uint8_t>(random()); break;
                case 1: file[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                case 2: file[at] = std::array<uint8_t, 6>{0x00, 0x7F, 0x80, 0xF0, 0xFF, 0x2F}[random() % 6]; break;
                case 3: file.resize(at); break;
                case 4: file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random())); break;
                default: file.erase(file.begin() + static_cast<std::ptrdiff_t>(at)); break;
            }
        }
        std::unique_ptr<SmfReader> reader;
        const SmfResult r = SmfReader::openMemory(file, reader);
        ASSERT_TRUE(oneOf(r, {SmfResult::ReadOk, SmfResult::BadFile, SmfResult::OutOfMemory})) << static_cast<int>(r);
        // A reader is handed out exactly when the result is ReadOk.
        ASSERT_EQ(reader != nullptr, r == SmfResult::ReadOk);
        if (!reader) continue;
        ++read;
        // The extra track is the file from a random offset to its end.
        const std::size_t from = file.empty() ? 0 : random() % file.size();
        exercise(*reader, random, Bytes(file.begin() + static_cast<std::ptrdiff_t>(from), file.end()));
    }
    // Some mutations leave a readable document, so the read paths ran too.
    EXPECT_GT(read, 0);
}

TEST(SmfReaderRobustness, MutatedRiffFormsAreReadOrRefusedCleanly) {
    const Bytes document = seedFiles()[1];
    // The second seed is wrapped in a RIFF form, with a LIST chunk before its data chunk and a
    // DISP chunk after it.
    const Bytes seed = test::rmidFile({{"LIST", {'I', 'N', 'F', 'O', 'x'}}, {"data", document}, {"DISP", {1, 2}}});
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "smf_reader_mutated.rmi";
    std::mt19937 random(99);
    for (int round = 0; round < 400; ++round) {
        Bytes file = seed;
        // Mutate only the RIFF structure: the first 30 bytes and the tail.
        for (int m = 0; m < 2; ++m) {
            // A coin flip picks the head or the tail; a tail index counts back 0 to 9 bytes from
            // the last one.
            const std::size_t at = random() % 2 ? random() % 30 : file.size() - 1 - random() % 10;
            file[at] = static_cast<uint8_t>(random());
        }
        // Every fifth round also cuts the file to a random shorter size.
        if (round % 5 == 0) file.resize(random() % file.size());
        {
            // Truncating on open keeps no bytes from a longer file of an earlier round.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        std::unique_ptr<SmfReader> reader;
        const SmfResult r = SmfReader::openFile(path.string(), reader);
        ASSERT_TRUE(oneOf(r, {SmfResult::ReadOk, SmfResult::BadFile, SmfResult::OutOfMemory})) << static_cast<int>(r);
        ASSERT_EQ(reader != nullptr, r == SmfResult::ReadOk);
        if (reader) {
            // An opened form must yield at least a standard header chunk: 8 bytes of tag and
            // length plus 6 of header data.
            EXPECT_GE(reader->imageSize(), 14u);
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace reviv
