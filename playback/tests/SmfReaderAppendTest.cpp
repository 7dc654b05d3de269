// Appending a track, as the recorder does with each finished recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "OpenDocument.h"
#include "SmfTestFiles.h"
#include "StreamRecords.h"
#include "playback/SmfReader.h"

namespace reviv {
namespace {

using test::Bytes;
using test::concat;
using test::decodeRecords;
using test::endOfTrack;
using test::event;
using test::TestBuffer;

using test::open;

// Copies the reader's current image into a vector, so a test can compare it byte for byte with a
// file built by the builders after an append has rewritten it.
Bytes imageOf(const SmfReader& reader) { return {reader.image(), reader.image() + reader.imageSize()}; }

// The recorder's new-file template: one track with a text, time and key
// signature, and 600000 microseconds per quarter at 120 ticks per quarter.
Bytes newFileTemplate() {
    const std::string text = "Converted by Revivaruvivodi\n";
    // Each event is at delta 0: a text meta event, a time signature (0x58, four data bytes), a key
    // signature (0x59, two bytes) and a tempo (0x51, three bytes), then the end of track. Of
    // these, only the tempo later becomes a stream record.
    Bytes track = concat({Bytes{0x00, 0xFF, 0x01, static_cast<uint8_t>(text.size())}, Bytes(text.begin(), text.end()),
                          Bytes{0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}, Bytes{0x00, 0xFF, 0x59, 0x02, 0, 0},
                          Bytes{0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}, endOfTrack()});
    // The division of 120 ticks per quarter, with the tempo, gives 600000 / 120 = 5000
    // microseconds per tick.
    return test::smfFile(1, 120, {track});
}

TEST(SmfReaderAppend, RecordingOntoTheTemplate) {
    const Bytes templateFile = newFileTemplate();
    // The exact size pins the template's byte layout, so a change in any builder shows up here
    // before the image comparison below.
    ASSERT_EQ(templateFile.size(), 79u);
    const auto reader = open(templateFile);
    EXPECT_EQ(reader->ticksToMs(0), 0u);
    EXPECT_EQ(reader->msToTicksUnlimited(1000), 200u);  // one tick is 5 ms

    // The recording opens with the two-byte delta 0x81 0x48, the variable-length number 1 * 128 +
    // 72 = 200, before a program change. The note then lasts 100 ticks, so the merged length is
    // 200 + 100 = 300 ticks.
    const Bytes recorded = concat({Bytes{0x81, 0x48, 0xC0, 0x00}, event(0, {0x90, 0x45, 0x64}),
                                   event(100, {0x80, 0x45, 0x00}), endOfTrack()});
    ASSERT_EQ(reader->appendTrack(recorded), SmfResult::ReadOk);
    // The new track goes after the template as a plain MTrk chunk. The only other byte that
    // changes is the low track-count byte, at offset 11, after the four-byte tag, the four-byte
    // length and the two-byte format.
    Bytes expected = concat({templateFile, test::chunk("MTrk", recorded)});
    expected[11] = 2;  // track count
    EXPECT_EQ(imageOf(*reader), expected);
    EXPECT_EQ(reader->format(), 1u);
    EXPECT_EQ(reader->trackCount(), 2u);
    EXPECT_EQ(reader->division(), 120u);
    EXPECT_EQ(reader->lengthTicks(), 300u);
    // 300 ticks at 5 ms each is 1500 ms.
    EXPECT_EQ(reader->ticksToMs(reader->lengthTicks()), 1500u);

    TestBuffer buffer(1024);
    ASSERT_EQ(reader->writeSeekState(0, buffer.buffer), SmfResult::ReadOk);
    // The limit is one past the length, so the events at the last tick are still written and the
    // fill can report EndOfData.
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, reader->lengthTicks() + 1), SmfResult::EndOfData);
    // The tempo from tick 0 comes first. The text, time and key signature events give no records,
    // and the program change carries the recording's full 200-tick delta.
    EXPECT_EQ(decodeRecords(buffer.buffer),
              (std::vector<test::StreamRecord>{test::tempoRecord(0, 600000), test::shortRecord(200, 0xC0, 0),
                                               test::shortRecord(0, 0x90, 0x45, 0x64),
                                               test::shortRecord(100, 0x80, 0x45, 0)}));
}

// Format 0 becomes 1 because the document now has two tracks; any other value, even 9, is kept as
// it was.
TEST(SmfReaderAppend, FormatZeroBecomesOneOthersStay) {
    const struct {
        uint16_t before;
        uint32_t after;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // The first track ends at tick 10 and the appended one at 20, so the length after the
        // append is the later of the two.
        const auto reader = open(test::smfFile(c.before, 96, {endOfTrack(10)}));
        ASSERT_EQ(reader->appendTrack(endOfTrack(20)), SmfResult::ReadOk);
        EXPECT_EQ(reader->format(), c.after);
        EXPECT_EQ(reader->trackCount(), 2u);
        EXPECT_EQ(reader->lengthTicks(), 20u);
        // The whole image must equal a freshly built two-track file, so only the header's format
        // and count differ from a plain concatenation.
        EXPECT_EQ(imageOf(*reader), test::smfFile(static_cast<uint16_t>(c.after), 96, {endOfTrack(10), endOfTrack(20)}));
    }
}

TEST(SmfReaderAppend, DropsBytesAfterTheLastTrackAndKeepsALongHeader) {
    const Bytes header = test::headerChunk(0, 1, 96, 8);
    // The three stray bytes after the last chunk do not reach the new image. The header built with
    // a last argument of 8 keeps that size, and only its format and track count are rewritten.
    const auto reader = open(concat({header, test::chunk("MTrk", endOfTrack(10)), Bytes{'x', 'y', 'z'}}));
    ASSERT_EQ(reader->appendTrack(endOfTrack(5)), SmfResult::ReadOk);
    EXPECT_EQ(imageOf(*reader), concat({test::headerChunk(1, 2, 96, 8), test::chunk("MTrk", endOfTrack(10)),
                                        test::chunk("MTrk", endOfTrack(5))}));
}

TEST(SmfReaderAppend, DocumentWithoutTracksGetsItsFirst) {
    // A header declaring zero tracks still opens, and the append makes it an ordinary one-track
    // file.
    const auto reader = open(test::headerChunk(1, 0, 96));
    ASSERT_EQ(reader->appendTrack(endOfTrack(7)), SmfResult::ReadOk);
    EXPECT_EQ(imageOf(*reader), test::smfFile(1, 96, {endOfTrack(7)}));
}

TEST(SmfReaderAppend, KeepsTheFileName) {
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "smf_reader_append_name.mid";
    {
        const Bytes file = test::smfFile(0, 96, {endOfTrack(10)});
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    std::unique_ptr<SmfReader> reader;
    ASSERT_EQ(SmfReader::openFile(path.string(), reader), SmfResult::ReadOk);
    // Deleting the file before the append shows that appending needs no access to the file on
    // disk; the name stays the path it was opened with.
    std::filesystem::remove(path);
    ASSERT_EQ(reader->appendTrack(endOfTrack(3)), SmfResult::ReadOk);
    EXPECT_EQ(reader->name(), path.string());
}

// A failed append leaves the document exactly as it was, also in the middle of
// playing it.
TEST(SmfReaderAppend, FailureLeavesTheDocumentUnchanged) {
    // A format 0 base with a tempo and two notes gives the reader a tempo count, a position and a
    // length worth comparing.
    const Bytes file = test::smfFile(
        0, 96, {concat({test::tempoEvent(0, 300000), event(0, {0x90, 60, 1}), event(50, {0x80, 60, 0}),
                        event(50, {0x90, 62, 1}), event(50, {0x80, 62, 0}), endOfTrack()})});
    // A format 1 file already holding MaxTracks tracks, for the case where one more does not fit.
    const Bytes fullFile = test::smfFile(1, 96, std::vector<Bytes>(SmfReader::MaxTracks, endOfTrack()));
    // Each case is refused: a track with no bytes, events without an end of track, the system
    // status byte 0xF4, a tempo with two data bytes instead of three, and a track past MaxTracks.
    // The last reports OutOfMemory rather than BadFile.
    const struct {
        const char* what;
        Bytes base;
        Bytes track;
        SmfResult expected;
    } cases[] = {
        {"empty track", file, {}, SmfResult::BadFile},
        {"no end of track", file, event(0, {0x90, 60, 1}), SmfResult::BadFile},
        {"system status byte", file, concat({event(0, {0xF4}), endOfTrack()}), SmfResult::BadFile},
        {"tempo of 2 bytes", file, concat({event(0, {0xFF, 0x51, 0x02, 1, 2}), endOfTrack()}), SmfResult::BadFile},
        {"one track too many", fullFile, endOfTrack(), SmfResult::OutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reader = open(c.base);
        // The twin opens the same bytes and gets the same first fill, so every property can be
        // compared with a reader that never saw an append.
        const auto twin = open(c.base);
        TestBuffer first(28), twinFirst(28);
        // Filling a small buffer with no tick limit puts both readers into the same playing state
        // before the append is tried.
        reader->fillStreamBuffer(first.buffer, 0xFFFFFFFF);
        twin->fillStreamBuffer(twinFirst.buffer, 0xFFFFFFFF);

        EXPECT_EQ(reader->appendTrack(c.track), c.expected);
        EXPECT_EQ(imageOf(*reader), c.base);
        EXPECT_EQ(reader->trackCount(), twin->trackCount());
        EXPECT_EQ(reader->format(), twin->format());
        EXPECT_EQ(reader->lengthTicks(), twin->lengthTicks());
        EXPECT_EQ(reader->tempoCount(), twin->tempoCount());
        EXPECT_EQ(reader->position(), twin->position());
        TestBuffer rest(1024), twinRest(1024);
        // Playback after the failure must go on exactly as the twin's does, with an equal result
        // and equal records.
        EXPECT_EQ(reader->fillStreamBuffer(rest.buffer, 0xFFFFFFFF), twin->fillStreamBuffer(twinRest.buffer, 0xFFFFFFFF));
        EXPECT_EQ(decodeRecords(rest.buffer), decodeRecords(twinRest.buffer));
    }
}

}  // namespace
}  // namespace reviv
