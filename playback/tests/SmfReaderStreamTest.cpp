// Writing merged events as stream records.
#include <gtest/gtest.h>

#include <utility>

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
using test::shortRecord;
using test::StreamRecord;
using test::tempoEvent;
using test::tempoRecord;
using test::TestBuffer;

using test::open;

// Builds a system exclusive event as the file holds it: the delta and the length as
// variable-length numbers around the status byte, then length data bytes counting up from 0 and
// wrapping before 0x7F, so no data byte has its top bit set. sysex(3, 0xF7, 5) gives the delta 3,
// 0xF7, the length 5 and the bytes 0 to 4.
Bytes sysex(uint32_t delta, uint8_t status, uint32_t length) {
    Bytes out = concat({test::varLen(delta), Bytes{status}, test::varLen(length)});
    for (uint32_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(i % 0x7F));
    return out;
}

// What a stream plays, independent of how it was cut into buffers: absolute
// ticks, and long messages joined up again.
struct Played {
    uint32_t tick;
    uint32_t type;
    uint32_t param;  // for long messages the joined length
    // The message bytes of a long message, with its later pieces appended; empty for short and
    // tempo records.
    Bytes bytes;
    bool operator==(const Played&) const = default;
};

// Only the byte count is printed, so a failure on a message thousands of bytes long stays
// readable.
std::ostream& operator<<(std::ostream& os, const Played& p) {
    return os << "{tick " << p.tick << " type " << p.type << " param " << p.param << " bytes " << p.bytes.size() << "}";
}

// played is the joined result; buffers keeps each buffer's records as written, so a test can check
// how a long message was cut.
struct Playback {
    std::vector<Played> played;
    std::vector<std::vector<StreamRecord>> buffers;
};

// Fills buffers of the given capacity until the reader reports the end.
Playback playAll(SmfReader& reader, uint32_t capacity, uint32_t limit = 0xFFFFFFFF, uint32_t startTick = 0) {
    Playback result;
    uint32_t tick = startTick;
    bool joining = false;
    // The guard turns a reader that never reports the end into a test failure instead of an
    // endless loop.
    for (int guard = 0; guard < 100000; ++guard) {
        TestBuffer buffer(capacity);
        const SmfResult r = reader.fillStreamBuffer(buffer.buffer, limit);
        // Any other result is reported by its number; since it is not ReadOk, the loop returns
        // after decoding this buffer.
        EXPECT_TRUE(r == SmfResult::ReadOk || r == SmfResult::EndOfData) << static_cast<int>(r);
        auto records = decodeRecords(buffer.buffer);
        for (const StreamRecord& rec : records) {
            // Continuation pieces add their delta too, which the checks below require to be 0.
            tick += rec.delta;
            EXPECT_EQ(rec.streamId, 0u);
            // Only the first record of a buffer continues a long message.
            if (std::exchange(joining, false)) {
                EXPECT_EQ(rec.delta, 0u);
                EXPECT_EQ(rec.type, MevtLongMsg);
                // The piece is appended to the message begun in an earlier buffer, and param
                // becomes the joined length.
                Played& last = result.played.back();
                last.bytes.insert(last.bytes.end(), rec.bytes.begin(), rec.bytes.end());
                last.param = static_cast<uint32_t>(last.bytes.size());
            } else {
                result.played.push_back({tick, rec.type, rec.param, rec.bytes});
            }
        }
        // Read after the fill: a nonzero pending type means the reader stopped inside a long
        // message, so the next buffer's first record carries on with it.
        joining = reader.pendingType() != 0;
        result.buffers.push_back(std::move(records));
        if (r != SmfResult::ReadOk) return result;
    }
    ADD_FAILURE() << "the reader never reported the end";
    return result;
}

Played note(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2 = 0) {
    // Packs the message into param as shortRecord does: note(0, 0x90, 60, 1) gives 0x90 | 0x3C00 |
    // 0x10000 = 0x013C90.
    return {tick, MevtShortMsg, uint32_t{status} | uint32_t{data1} << 8 | uint32_t{data2} << 16, {}};
}

TEST(SmfReaderStream, MetaEventsBetweenNotesDoNotShiftTiming) {
    const auto reader = open(test::smfFile(
        0, 96,
        {concat({event(0, {0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd'}), event(0, {0x90, 60, 100}),
                 event(30, {0xFF, 0x06, 0x01, 'A'}), event(70, {0xFF, 0x05, 0x02, 'l', 'a'}), event(0, {0x80, 60, 0}),
                 event(80, {0xFF, 0x7F, 0x01, 0x00}), event(70, {0x90, 62, 90}), event(10, {0xFF, 0x01, 0x00}),
                 endOfTrack(40)})}));
    TestBuffer buffer(1024);
    reader->resetTracks();
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, 0xFFFFFFFF), SmfResult::EndOfData);
    // The meta events write nothing, but their deltas are kept: the note off lands 30 + 70 + 0 =
    // 100 ticks after the first note, and the next note 80 + 70 = 150 ticks after the note off.
    const std::vector<StreamRecord> expected = {shortRecord(0, 0x90, 60, 100), shortRecord(100, 0x80, 60, 0),
                                                shortRecord(150, 0x90, 62, 90)};
    EXPECT_EQ(decodeRecords(buffer.buffer), expected);
    // Once the tracks are used up, a further fill writes nothing and reports the end again.
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, 0xFFFFFFFF), SmfResult::EndOfData);
    EXPECT_EQ(buffer.buffer.bytesRecorded, 0u);
}

TEST(SmfReaderStream, MergesTracksAndWritesTempoRecords) {
    const auto reader = open(test::smfFile(
        1, 96, {concat({tempoEvent(0, 600000), event(0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}), tempoEvent(96, 400000),
                        endOfTrack(300)}),
                concat({event(0, {0xC0, 5}), event(96, {0x90, 60, 100}), event(96, {60, 0}), endOfTrack()})}));
    TestBuffer buffer(1024);
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, 0xFFFFFFFF), SmfResult::EndOfData);
    // On a tick shared by both tracks the tempo of track 0 comes first, and the time signature
    // writes nothing. The bare {60, 0} uses running status, so its record carries 0x90.
    const std::vector<StreamRecord> expected = {tempoRecord(0, 600000), shortRecord(0, 0xC0, 5),
                                                tempoRecord(96, 400000), shortRecord(0, 0x90, 60, 100),
                                                shortRecord(96, 0x90, 60, 0)};
    EXPECT_EQ(decodeRecords(buffer.buffer), expected);
}

TEST(SmfReaderStream, StopsBeforeTheLimit) {
    const auto reader = open(test::smfFile(
        0, 96, {concat({event(0, {0x90, 60, 1}), event(50, {0x90, 61, 1}), event(50, {0x90, 62, 1}), endOfTrack()})}));
    TestBuffer buffer(1024);
    // With limit 100 the event at tick 100 is held back, and stopping at the limit reports
    // EndOfData just as the end of the tracks does.
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, 100), SmfResult::EndOfData);
    EXPECT_EQ(decodeRecords(buffer.buffer),
              (std::vector<StreamRecord>{shortRecord(0, 0x90, 60, 1), shortRecord(50, 0x90, 61, 1)}));
    EXPECT_TRUE(reader->endOfData());
    // The player's limit is its end tick + 1: the last event is included.
    reader->resetTracks();
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, 101), SmfResult::EndOfData);
    EXPECT_EQ(decodeRecords(buffer.buffer).size(), 3u);
}

TEST(SmfReaderStream, SystemExclusiveLargerThanABufferArrivesInPieces) {
    const uint32_t length = 3000;
    const auto reader = open(test::smfFile(
        0, 96, {concat({event(0, {0x90, 60, 1}), sysex(20, 0xF0, length), event(5, {0x80, 60, 0}), endOfTrack()})}));
    const Playback playback = playAll(*reader, 1024);

    Bytes message{0xF0};
    for (uint32_t i = 0; i < length; ++i) message.push_back(static_cast<uint8_t>(i % 0x7F));
    // The joined length is length + 1 because the 0xF0 status belongs to the message; the note off
    // plays at 20 + 5 = 25.
    const std::vector<Played> expected = {note(0, 0x90, 60, 1), {20, MevtLongMsg, length + 1, message},
                                          note(25, 0x80, 60)};
    EXPECT_EQ(playback.played, expected);

    // The first piece carries the delta and the 0xF0; each continuation starts a
    // buffer with delta 0 and no 0xF0 of its own.
    ASSERT_GE(playback.buffers.size(), 4u);
    // The note on fills buffer 0 first, so the opening piece is that buffer's last record.
    EXPECT_EQ(playback.buffers[0].back().delta, 20u);
    EXPECT_EQ(playback.buffers[0].back().bytes.front(), 0xF0);
    for (std::size_t i = 1; i + 1 < playback.buffers.size(); ++i) {
        const StreamRecord& first = playback.buffers[i].front();
        EXPECT_EQ(first.type, MevtLongMsg);
        EXPECT_EQ(first.delta, 0u);
        EXPECT_NE(first.bytes.front(), 0xF0);
    }
}

TEST(SmfReaderStream, EscapedSystemExclusiveIsSentAsItIs) {
    const auto reader = open(test::smfFile(0, 96, {concat({sysex(3, 0xF7, 5), sysex(0, 0xF0, 0), endOfTrack()})}));
    TestBuffer buffer(1024);
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, 0xFFFFFFFF), SmfResult::EndOfData);
    // After 0xF7 the five bytes go out as they are, with no status byte added; an 0xF0 with no
    // data still sends its status, so its param is 1.
    const std::vector<StreamRecord> expected = {{3, 0, MevtLongMsg, 5, {0, 1, 2, 3, 4}},
                                                {0, 0, MevtLongMsg, 1, {0xF0}}};
    EXPECT_EQ(decodeRecords(buffer.buffer), expected);
}

// However the stream is cut into buffers, the same events play at the same
// ticks: skipped meta events carry their time into a later buffer, and long
// messages join up again.
TEST(SmfReaderStream, BufferSizeDoesNotChangeWhatPlays) {
    Bytes lead;
    for (uint32_t i = 0; i < 40; ++i) {
        lead = concat({lead, event(7, {0x90, static_cast<uint8_t>(40 + i), 100}), event(0, {0xFF, 0x06, 0x01, 'm'}),
                       event(3, {0xFF, 0x01, 0x00})});
        // For i = 4, 13, 22 and 31 a message of 5 + 37 * i bytes follows, up to 1152 bytes, so it
        // spans many of the small buffers.
        if (i % 9 == 4) lead = concat({lead, sysex(1, 0xF0, 5 + 37 * i)});
        if (i % 11 == 3) lead = concat({lead, tempoEvent(2, 400000 + i)});
    }
    Bytes bass;
    // The bass adds 30 controller changes and 30 escaped messages of 0 to 29 bytes.
    for (uint32_t i = 0; i < 30; ++i) bass = concat({bass, event(11, {0xB1, 7, static_cast<uint8_t>(i)}), sysex(0, 0xF7, i)});
    const Bytes file = test::smfFile(1, 96, {concat({lead, endOfTrack(13)}), concat({bass, endOfTrack()})});

    const auto reference = open(file);
    const std::vector<Played> expected = playAll(*reference, 1 << 20).played;
    // 40 notes, the 4 lead messages, 4 tempo records and the 60 bass events; the meta events play
    // nothing, and the empty escaped message still plays.
    ASSERT_EQ(expected.size(), 40u + 4u + 4u + 60u);
    // Several capacities are not multiples of four.
    for (uint32_t capacity : {16u, 17u, 19u, 24u, 30u, 48u, 100u, 1024u}) {
        SCOPED_TRACE(capacity);
        const auto reader = open(file);
        EXPECT_EQ(playAll(*reader, capacity).played, expected);
    }
}

}  // namespace
}  // namespace reviv
