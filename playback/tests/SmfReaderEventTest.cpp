// The merged reader and variable-length numbers.
#include <gtest/gtest.h>

#include "OpenDocument.h"
#include "SmfTestFiles.h"
#include "playback/SmfReader.h"

namespace reviv {
namespace {

using test::Bytes;
using test::concat;
using test::endOfTrack;
using test::event;

// One delivered event as readAll records it: tick is the reader's position after the event, and
// delta is the distance from the previous delivered event.
struct ReadEvent {
    uint32_t tick;
    uint32_t delta;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    bool operator==(const ReadEvent&) const = default;
};

// Lets gtest print mismatched events field by field.
std::ostream& operator<<(std::ostream& os, const ReadEvent& e) {
    return os << "{tick " << e.tick << " delta " << e.delta << " status " << int{e.status} << " " << int{e.data1}
              << " " << int{e.data2} << "}";
}

// Calls nextEvent until it returns anything but ReadOk, so the list stops at EndOfData or, with a
// limit, at LimitReached.
std::vector<ReadEvent> readAll(SmfReader& reader, uint64_t limit = SmfReader::NoLimit) {
    std::vector<ReadEvent> events;
    SmfEvent e;
    while (reader.nextEvent(limit, e) == SmfResult::ReadOk) {
        events.push_back({reader.position(), e.delta, e.status, e.data1, e.data2});
    }
    return events;
}

using test::open;

TEST(SmfReaderMerge, EqualTicksComeOutInTrackOrder) {
    const auto reader = open(test::smfFile(
        1, 96,
        {concat({event(10, {0x90, 1, 1}), event(10, {0x90, 2, 1}), endOfTrack(100)}),
         concat({event(0, {0x91, 3, 1}), event(10, {0x91, 4, 1}), event(10, {0x91, 5, 1}), endOfTrack(5)}),
         concat({event(10, {0x92, 6, 1}), event(5, {0x92, 7, 1}), endOfTrack(100)})}));
    // Track 1 gives tick 0. At tick 10, tracks 0, 1 and 2 come out in that order, and track 2's
    // next event follows at 15. Tracks 0 and 1 meet again at 20, and the ends of tracks 1, 2 and 0
    // follow at 25, 115 and 120. Delta is measured from the previous merged event, not from the
    // same track's previous event.
    const std::vector<ReadEvent> expected = {
        {0, 0, 0x91, 3, 1},    {10, 10, 0x90, 1, 1}, {10, 0, 0x91, 4, 1}, {10, 0, 0x92, 6, 1},
        {15, 5, 0x92, 7, 1},   {20, 5, 0x90, 2, 1},  {20, 0, 0x91, 5, 1}, {25, 5, 0xFF, 0x2F, 0},
        {115, 90, 0xFF, 0x2F, 0}, {120, 5, 0xFF, 0x2F, 0},
    };
    EXPECT_EQ(readAll(*reader), expected);
    // The length is the latest end of track, 120, from track 0.
    EXPECT_EQ(reader->lengthTicks(), 120u);
}

TEST(SmfReaderMerge, RunningStatusFillsInTheStatus) {
    const auto reader = open(test::smfFile(
        0, 96,
        {concat({event(0, {0x90, 60, 100}), event(1, {62, 101}), event(1, {0xC3, 7}), event(1, {8}),
                 event(1, {0xD3, 40}), event(1, {41}), event(1, {0xE3, 0, 64}), event(1, {1, 65}),
                 event(1, {0xF0, 0x01, 0xF7}), event(1, {0x80, 60, 0}), endOfTrack()})}));
    // Data bytes without a status reuse the last channel status, taking one data byte after 0xC3
    // and 0xD3 and two after 0x90 and 0xE3. A one-byte message reports data2 as 0, and the system
    // exclusive event reports both data fields as 0.
    const std::vector<ReadEvent> expected = {
        {0, 0, 0x90, 60, 100}, {1, 1, 0x90, 62, 101}, {2, 1, 0xC3, 7, 0},  {3, 1, 0xC3, 8, 0},
        {4, 1, 0xD3, 40, 0},   {5, 1, 0xD3, 41, 0},   {6, 1, 0xE3, 0, 64}, {7, 1, 0xE3, 1, 65},
        {8, 1, 0xF0, 0, 0},    {9, 1, 0x80, 60, 0},   {9, 0, 0xFF, 0x2F, 0},
    };
    EXPECT_EQ(readAll(*reader), expected);
}

TEST(SmfReaderMerge, MetaAndSystemExclusiveParametersPointIntoTheImage) {
    const auto reader = open(test::smfFile(
        0, 96, {concat({event(0, {0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g'}), event(2, {0xF7, 0x02, 0x43, 0x12}),
                        endOfTrack()})}));
    SmfEvent e;
    ASSERT_EQ(reader->nextEvent(SmfReader::NoLimit, e), SmfResult::ReadOk);
    EXPECT_EQ(e.status, 0xFF);
    EXPECT_EQ(e.data1, 0x03);
    // params is an offset into the image and paramLength its byte count, so the text is read
    // straight from the file bytes. For a meta event, data1 holds the meta type.
    EXPECT_EQ(std::string(reader->image() + e.params, reader->image() + e.params + e.paramLength), "Song");
    ASSERT_EQ(reader->nextEvent(SmfReader::NoLimit, e), SmfResult::ReadOk);
    // A 0xF7 event's parameters are the bytes after its length byte.
    EXPECT_EQ(e.status, 0xF7);
    EXPECT_EQ(Bytes(reader->image() + e.params, reader->image() + e.params + e.paramLength), (Bytes{0x43, 0x12}));
}

TEST(SmfReaderMerge, LimitStopsBeforeTheEventWithoutConsumingIt) {
    const auto reader = open(test::smfFile(
        1, 96, {concat({event(0, {0x90, 1, 1}), event(50, {0x90, 2, 1}), endOfTrack()}),
                concat({event(50, {0x91, 3, 1}), endOfTrack(10)})}));
    SmfEvent e;
    // The limit is exclusive. The event at tick 0 is read, but with a limit of 50 the one at tick
    // 50 is refused as often as asked, without moving the position or reaching the end.
    ASSERT_EQ(reader->nextEvent(50, e), SmfResult::ReadOk);
    EXPECT_EQ(reader->nextEvent(50, e), SmfResult::LimitReached);
    EXPECT_EQ(reader->nextEvent(50, e), SmfResult::LimitReached);
    EXPECT_EQ(reader->position(), 0u);
    EXPECT_FALSE(reader->endOfData());
    const std::vector<ReadEvent> rest = {
        {50, 50, 0x90, 2, 1}, {50, 0, 0xFF, 0x2F, 0}, {50, 0, 0x91, 3, 1}, {60, 10, 0xFF, 0x2F, 0}};
    // A limit of 61 lets everything through tick 60. At tick 50, track 0's note and end of track
    // come before track 1's note.
    EXPECT_EQ(readAll(*reader, 61), rest);
    EXPECT_TRUE(reader->endOfData());
    EXPECT_EQ(reader->nextEvent(SmfReader::NoLimit, e), SmfResult::EndOfData);

    // Rewinds every track, so the five events (three notes, two ends) can be read again from tick
    // 0.
    reader->resetTracks();
    EXPECT_EQ(reader->position(), 0u);
    EXPECT_EQ(readAll(*reader).size(), 5u);
}

// One readVarLen call: the bytes, how many of them it may look at, and the expected count consumed
// and value.
struct VarLenCase {
    Bytes bytes;
    uint32_t available;
    uint32_t used;   // 0 = refused
    uint32_t value;
};

TEST(SmfReaderVarLen, ReadsUpToTheAvailableBytes) {
    // Leading 0x80 bytes add only zero bits, so seven bytes giving 5 are accepted. 0x8F FF FF FF
    // 7F gives exactly 0xFFFFFFFF, while 0x90 80 80 80 00 needs a 33rd bit and is refused. A
    // number cut off by the available count, or whose last available byte still has the top bit
    // set, is refused too.
    const VarLenCase cases[] = {
        {{0x00}, 1, 1, 0},
        {{0x7F, 0x55}, 2, 1, 0x7F},
        {{0x81, 0x00}, 2, 2, 0x80},
        {{0xC0, 0x80, 0x00}, 3, 3, 0x100000},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 4, 4, 0x0FFFFFFF},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05}, 7, 7, 5},  // no four-byte limit
        {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 5, 5, 0xFFFFFFFF},
        {{0x90, 0x80, 0x80, 0x80, 0x00}, 5, 0, 0},  // passes 32 bits
        {{0x81, 0x00}, 1, 0, 0},
        {{0x81, 0x81}, 2, 0, 0},
        {{0x00}, 0, 0, 0},
    };
    for (const VarLenCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes) + " available " + std::to_string(c.available));
        // The value is compared only when the read is accepted; refused reads are not checked for
        // what they leave in it.
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(SmfReader::readVarLen(c.bytes.data(), c.available, value), c.used);
        if (c.used != 0) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(SmfReaderVarLen, TestEncoderRoundTrips) {
    // The values sit on each side of the one-, two-, three- and four-byte boundaries, plus the
    // largest 32-bit value, which needs five bytes.
    for (uint32_t value : {0u, 0x7Fu, 0x80u, 0x3FFFu, 0x4000u, 0x1FFFFFu, 0x200000u, 0x0FFFFFFFu, 0xFFFFFFFFu}) {
        const Bytes bytes = test::varLen(value);
        uint32_t read = 0;
        EXPECT_EQ(SmfReader::readVarLen(bytes.data(), static_cast<uint32_t>(bytes.size()), read), bytes.size());
        EXPECT_EQ(read, value);
    }
}

}  // namespace
}  // namespace reviv
