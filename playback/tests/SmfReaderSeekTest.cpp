// The snapshot of tempo, programs and controllers written before playback
// starts in the middle of a document.
#include <gtest/gtest.h>

#include <algorithm>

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

// The largest tick limit, so the fills below run to the end of the document.
constexpr uint32_t NoLimit = 0xFFFFFFFF;

using test::open;

// Channels follow each other in blocks of SeekControllersPerChannel slots, starting at
// SeekControllerOffset.
uint8_t controllerSlot(const SmfReader& reader, uint8_t channel, uint8_t controller) {
    return reader.seekState()[SmfReader::SeekControllerOffset + channel * SmfReader::SeekControllersPerChannel +
                              controller];
}

// Two tracks: settings made before tick 200, notes around it.
const Bytes settingsFile = test::smfFile(
    1, 96,
    {concat({tempoEvent(0, 500000), event(0, {0xB0, 7, 100}), event(10, {0xC3, 12}), event(10, {0xB0, 7, 90}),
             event(10, {0xB0, 121, 0}), event(10, {0xE0, 0, 70}), tempoEvent(50, 0x0A1B2C), event(10, {0x90, 60, 1}),
             event(90, {0x80, 60, 0}), event(10, {0xB0, 10, 5}), event(50, {0x90, 62, 1}), endOfTrack(50)}),
     concat({event(5, {0xB5, 119, 3}), event(5, {0xC0, 40}), event(5, {0xB5, 0, 1}), event(5, {0xB0, 64, 127}),
             event(180, {0xC0, 41}), endOfTrack()})});

TEST(SmfReaderSeek, ReplaysTheStateInForceAtTheStartTick) {
    const auto reader = open(settingsFile);
    TestBuffer buffer(4096);
    ASSERT_EQ(reader->writeSeekState(200, buffer.buffer), SmfResult::ReadOk);
    // Only the last tempo before tick 200 is sent. Programs and controllers come in channel order,
    // not time order, so C0 40 from tick 10 precedes C3 12, and controller 7 on channel 0 keeps
    // its later value 90. Controller 121 at tick 30, the pitch bend and the notes give no record,
    // and the settings at tick 200 itself are left to playback.
    const std::vector<StreamRecord> expected = {
        tempoRecord(0, 0x0A1B2C),         shortRecord(0, 0xC0, 40),       shortRecord(0, 0xC3, 12),
        shortRecord(0, 0xB0, 7, 90),      shortRecord(0, 0xB0, 64, 127),  shortRecord(0, 0xB5, 0, 1),
        shortRecord(0, 0xB5, 119, 3),
    };
    EXPECT_EQ(decodeRecords(buffer.buffer), expected);

    const auto& state = reader->seekState();
    // The first three snapshot bytes hold the tempo, high byte first.
    EXPECT_EQ(state[0], 0x0A);
    EXPECT_EQ(state[1], 0x1B);
    EXPECT_EQ(state[2], 0x2C);
    EXPECT_EQ(state[SmfReader::SeekProgramOffset + 3], 12);
    // 0xFF marks an unset slot, as for channel 1's program.
    EXPECT_EQ(state[SmfReader::SeekProgramOffset + 1], 0xFF);
    EXPECT_EQ(controllerSlot(*reader, 0, 7), 90);
    EXPECT_EQ(controllerSlot(*reader, 0, 10), 0xFF);  // set only later
    // Nine slots are set: three tempo bytes, the programs of channels 0 and 3, and the four
    // controllers sent above.
    EXPECT_EQ(std::count_if(state.begin(), state.end(), [](uint8_t b) { return b != 0xFF; }), 3 + 2 + 4);
    // The last event before tick 200 is the note-off at 190.
    EXPECT_EQ(reader->position(), 190u);

    // Playback goes on from tick 200: the events at it come first, each later
    // record at its own distance from there.
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, NoLimit), SmfResult::EndOfData);
    // The controller and program at tick 200 come with delta 0 and the note at 250 with 50; the
    // ends of tracks give no records.
    EXPECT_EQ(decodeRecords(buffer.buffer),
              (std::vector<StreamRecord>{shortRecord(0, 0xB0, 10, 5), shortRecord(0, 0xC0, 41),
                                         shortRecord(50, 0x90, 62, 1)}));
}

TEST(SmfReaderSeek, NextEventSoundsAtItsOwnTickAfterALongRest) {
    const auto reader = open(test::smfFile(
        0, 96, {concat({event(0, {0x90, 60, 1}), event(10000, {0x80, 60, 0}), endOfTrack()})}));
    TestBuffer buffer(1024);
    // Nothing before tick 9000 is a setting, so the seek writes no records. The note-off at 10000
    // then comes 10000 - 9000 = 1000 ticks after the start.
    ASSERT_EQ(reader->writeSeekState(9000, buffer.buffer), SmfResult::ReadOk);
    EXPECT_EQ(buffer.buffer.bytesRecorded, 0u);
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, NoLimit), SmfResult::EndOfData);
    EXPECT_EQ(decodeRecords(buffer.buffer), (std::vector<StreamRecord>{shortRecord(1000, 0x80, 60, 0)}));
}

TEST(SmfReaderSeek, StartAtZeroSendsNothingAndPlaysEverything) {
    const auto reader = open(settingsFile);
    TestBuffer seek(4096);
    ASSERT_EQ(reader->writeSeekState(0, seek.buffer), SmfResult::ReadOk);
    EXPECT_EQ(seek.buffer.bytesRecorded, 0u);
    TestBuffer buffer(4096);
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, NoLimit), SmfResult::EndOfData);
    // All 16 events are played, 11 from the first track and 5 from the second; end-of-track events
    // give no records.
    EXPECT_EQ(decodeRecords(buffer.buffer).size(), 16u);
}

TEST(SmfReaderSeek, StartBeyondTheLastEventIsEndOfData) {
    const auto reader = open(settingsFile);
    TestBuffer buffer(4096);
    // Seeking to the length, 300, is still allowed, while one tick past it gives EndOfData.
    EXPECT_EQ(reader->writeSeekState(reader->lengthTicks(), buffer.buffer), SmfResult::ReadOk);
    EXPECT_EQ(reader->writeSeekState(reader->lengthTicks() + 1, buffer.buffer), SmfResult::EndOfData);
}

TEST(SmfReaderSeek, SmallBufferAsksForALargerOne) {
    // Every controller of every channel, every program and a tempo: the largest snapshot.
    Bytes events = tempoEvent(0, 400000);
    for (uint8_t channel = 0; channel < 16; ++channel) {
        events = concat({events, event(0, {static_cast<uint8_t>(0xC0 | channel), channel})});
        for (uint8_t controller = 0; controller < 128; ++controller) {
            // Controllers are written on channel 15 - channel, so the input order differs from the
            // snapshot's channel order.
            events = concat({events, event(0, {static_cast<uint8_t>(0xB0 | (15 - channel)), controller, 1})});
        }
    }
    const auto reader = open(test::smfFile(0, 96, {concat({events, endOfTrack(1)})}));
    // One tempo, 16 programs and 120 controllers per channel, 1937 records in all; controllers 120
    // to 127 are not in the snapshot.
    const uint32_t needed = (1 + 16 + 16 * 120) * StreamRecordSize;
    {
        TestBuffer tooSmall(needed - 1);
        // A buffer one byte short of that is refused with OutOfMemory.
        EXPECT_EQ(reader->writeSeekState(1, tooSmall.buffer), SmfResult::OutOfMemory);
    }
    TestBuffer exact(needed);
    // The seek to tick 1 covers every setting made at tick 0, and the exact size is enough.
    ASSERT_EQ(reader->writeSeekState(1, exact.buffer), SmfResult::ReadOk);
    EXPECT_EQ(exact.buffer.bytesRecorded, needed);
    const auto records = decodeRecords(exact.buffer);
    ASSERT_EQ(records.size(), 1u + 16 + 1920);
    EXPECT_EQ(records[0], tempoRecord(0, 400000));
    for (uint8_t channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(records[1 + channel], shortRecord(0, 0xC0 | channel, channel));
        for (uint8_t controller = 0; controller < 120; ++controller) {
            EXPECT_EQ(records[17 + channel * 120 + controller], shortRecord(0, 0xB0 | channel, controller, 1));
        }
    }
}

TEST(SmfReaderSeek, DropsALongMessageCutOffByTheSeek) {
    // A system exclusive event at delta 10 with 100 data bytes, 101 bytes with its 0xF0. The note
    // is at tick 0, this event at 10 and the end at 15.
    Bytes big = concat({test::varLen(10), Bytes{0xF0}, test::varLen(100)});
    big.resize(big.size() + 100, 0x11);
    const auto reader = open(test::smfFile(0, 96, {concat({event(0, {0x90, 60, 1}), big, endOfTrack(5)})}));
    TestBuffer small(40);
    // The 40-byte buffer leaves part of the message pending.
    ASSERT_EQ(reader->fillStreamBuffer(small.buffer, NoLimit), SmfResult::ReadOk);
    ASSERT_NE(reader->pendingType(), 0u);

    TestBuffer buffer(1024);
    // The seek to 5 drops the pending rest. Playback then sends the message whole, 10 - 5 = 5
    // ticks after the start, and the note-on at 0 is not replayed.
    ASSERT_EQ(reader->writeSeekState(5, buffer.buffer), SmfResult::ReadOk);
    EXPECT_EQ(reader->pendingType(), 0u);
    EXPECT_EQ(reader->fillStreamBuffer(buffer.buffer, NoLimit), SmfResult::EndOfData);
    const auto records = decodeRecords(buffer.buffer);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].delta, 5u);
    EXPECT_EQ(records[0].bytes.size(), 101u);
    EXPECT_EQ(records[0].bytes.front(), 0xF0);
}

TEST(SmfReaderSeek, RepeatedSeeksGiveTheSameStream) {
    const auto reader = open(settingsFile);
    // Seeking back and forth on one reader must give what a fresh reader gives, so no state from
    // an earlier seek or fill carries over.
    for (uint32_t start : {200u, 35u, 200u, 0u, 35u}) {
        SCOPED_TRACE(start);
        TestBuffer first(4096), second(4096);
        ASSERT_EQ(reader->writeSeekState(start, first.buffer), SmfResult::ReadOk);
        reader->fillStreamBuffer(second.buffer, NoLimit);
        auto once = decodeRecords(first.buffer);
        const auto rest = decodeRecords(second.buffer);
        once.insert(once.end(), rest.begin(), rest.end());

        const auto fresh = open(settingsFile);
        TestBuffer a(4096), b(4096);
        ASSERT_EQ(fresh->writeSeekState(start, a.buffer), SmfResult::ReadOk);
        fresh->fillStreamBuffer(b.buffer, NoLimit);
        auto expected = decodeRecords(a.buffer);
        const auto more = decodeRecords(b.buffer);
        expected.insert(expected.end(), more.begin(), more.end());
        EXPECT_EQ(once, expected);
    }
}

}  // namespace
}  // namespace reviv
