// The tempo map and the conversions between ticks and milliseconds.
#include <gtest/gtest.h>

#include <limits>

#include "OpenDocument.h"
#include "SmfTestFiles.h"
#include "playback/SmfReader.h"

namespace reviv {
namespace {

using test::Bytes;
using test::concat;
using test::endOfTrack;
using test::event;
using test::tempoEvent;

// The result a conversion saturates to when it overflows.
constexpr uint32_t Max = std::numeric_limits<uint32_t>::max();

using test::open;

// Copies the tempo map into a vector so it compares with a Map literal.
std::vector<TempoMapEntry> map(const SmfReader& reader) {
    return {reader.tempoMap().begin(), reader.tempoMap().end()};
}

using Map = std::vector<TempoMapEntry>;

}  // namespace

// Comparison and printing for the tests' expectations.
bool operator==(const TempoMapEntry& a, const TempoMapEntry& b) {
    // Declared in reviv, the namespace of TempoMapEntry, so that EXPECT_EQ and gtest's printing
    // find these by argument-dependent lookup.
    return a.tick == b.tick && a.ms == b.ms && a.tempo == b.tempo;
}
void PrintTo(const TempoMapEntry& e, std::ostream* os) { *os << "(" << e.tick << ", " << e.ms << ", " << e.tempo << ")"; }

namespace {

TEST(SmfReaderTempoMap, NoTempoEventMeansDefaultTempo) {
    // Without a tempo event the map holds only the default 500000 µs per quarter: 96 ticks are 500
    // ms, and 5000 ms are ten quarters, 960 ticks.
    const auto reader = open(test::smfFile(0, 96, {endOfTrack(960)}));
    EXPECT_EQ(map(*reader), (Map{TempoMapEntry{0u, 0u, 500000u}}));
    EXPECT_EQ(reader->ticksToMs(96), 500u);
    EXPECT_EQ(reader->msToTicks(5000), 960u);
}

TEST(SmfReaderTempoMap, FirstTempoLateGetsADefaultEntryBeforeIt) {
    const auto reader = open(test::smfFile(
        1, 96, {concat({tempoEvent(480, 250000), endOfTrack(480)}), concat({event(0, {0x90, 60, 1}), endOfTrack(960)})}));
    // 480 ticks at the default tempo are 5 quarters, 2500 ms, so the late entry starts there; 96
    // more ticks at 250000 add 250 ms, giving 2750.
    EXPECT_EQ(map(*reader), (Map{TempoMapEntry{0u, 0u, 500000u}, TempoMapEntry{480u, 2500u, 250000u}}));
    EXPECT_EQ(reader->tempoCapacity(), SmfReader::TempoMapInitialCapacity);
    EXPECT_EQ(reader->ticksToMs(576), 2750u);
    EXPECT_EQ(reader->msToTicks(2750), 576u);
}

TEST(SmfReaderTempoMap, TempoAtTickZeroStartsTheMap) {
    const auto reader = open(test::smfFile(0, 96, {concat({tempoEvent(0, 1000000), endOfTrack(96)})}));
    // A tempo at tick 0 takes the first entry's place instead of following a default one.
    EXPECT_EQ(map(*reader), (Map{TempoMapEntry{0u, 0u, 1000000u}}));
    EXPECT_EQ(reader->ticksToMs(96), 1000u);
}

TEST(SmfReaderTempoMap, ManyChangesKeepGrowingAndChainTheirTimes) {
    // 40 changes of alternating tempo, one every 96 ticks from tick 96.
    Bytes events;
    for (uint32_t i = 0; i < 40; ++i) events = concat({events, tempoEvent(96, 100000 + 1000 * (i % 7))});
    const auto reader = open(test::smfFile(0, 96, {concat({events, endOfTrack(96)})}));
    // One default entry plus the 40 changes; 41 entries pass 32, hence two doublings.
    ASSERT_EQ(reader->tempoCount(), 41u);
    EXPECT_EQ(reader->tempoCapacity(), 64u);  // 16, doubled twice
    const auto entries = map(*reader);
    EXPECT_EQ(entries[0], (TempoMapEntry{0u, 0u, 500000u}));
    for (uint32_t i = 1; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].tick, 96 * i);
        EXPECT_EQ(entries[i].tempo, 100000 + 1000 * ((i - 1) % 7));
        // 96 ticks at division 96 last one quarter note: tempo / 1000 ms.
        EXPECT_EQ(entries[i].ms, entries[i - 1].ms + entries[i - 1].tempo / 1000);
        EXPECT_EQ(reader->ticksToMs(entries[i].tick), entries[i].ms);
        EXPECT_EQ(reader->msToTicks(entries[i].ms), entries[i].tick);
    }
}

TEST(SmfReaderTempoMap, ChangesOnOneTickLeaveTheLastInForce) {
    const auto reader = open(test::smfFile(
        1, 96, {concat({tempoEvent(96, 1000000), endOfTrack(192)}), concat({tempoEvent(96, 2000000), endOfTrack()})}));
    // Both entries are kept with the same tick and time; the later one rules from tick 96, so 192
    // ticks are 500 ms plus 96 ticks at 2000000 µs, 2000 ms: 2500 in all.
    EXPECT_EQ(map(*reader), (Map{TempoMapEntry{0u, 0u, 500000u}, TempoMapEntry{96u, 500u, 1000000u},
                                                   TempoMapEntry{96u, 500u, 2000000u}}));
    EXPECT_EQ(reader->ticksToMs(192), 2500u);
    EXPECT_EQ(reader->msToTicks(2500), 192u);
}

struct ConversionCase {
    const char* what;
    Bytes file;
    uint32_t ticks;
    uint32_t ticksToMs;
    uint32_t ms;
    uint32_t msToTicks;
    // msToTicks stops at the track length; msToTicksUnlimited goes on past it.
    uint32_t msToTicksUnlimited;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.what; }

class SmfReaderConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(SmfReaderConversion, ConvertsBothWays) {
    const ConversionCase& c = GetParam();
    const auto reader = open(c.file);
    EXPECT_EQ(reader->ticksToMs(c.ticks), c.ticksToMs);
    EXPECT_EQ(reader->msToTicks(c.ms), c.msToTicks);
    EXPECT_EQ(reader->msToTicksUnlimited(c.ms), c.msToTicksUnlimited);
}

// One track with a tempo event at tick 0 and its end after length ticks.
Bytes plain(uint16_t division, uint32_t length, uint32_t tempo = 500000) {
    return test::smfFile(0, division, {concat({tempoEvent(0, tempo), endOfTrack(length)})});
}

// Worked cases: at division 96 and 500000 µs a tick lasts 5.208 ms, so 1 tick gives 5 ms and 63 ms
// give 12.1, hence 12 ticks; past the 960-tick end, 6000 ms are 1152 ticks when unlimited. The
// frame cases run 25 × 40, 30 × 10, 30 × 4 and 24 × 1 ticks per second. Past 2^31, 2147483648 ms ×
// 96 / 500 = 412316860.4, rounded down to 412316860, while 0xFFFFFFFF ticks exceed the range in ms
// and saturate. Test names are the case indices.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmfReaderConversion,
    testing::Values(
        // 12 ticks at 96 per 500 ms quarter are 62.5 ms: halves round away from zero.
        ConversionCase{"rounding half up", plain(96, 960), 12, 63, 5, 1, 1},
        ConversionCase{"rounding down", plain(96, 960), 1, 5, 63, 12, 12},
        ConversionCase{"ticks limited to the length", plain(96, 960), 5000, 5000, 5000, 960, 960},
        ConversionCase{"time past the end extrapolates", plain(96, 960), 960, 5000, 6000, 960, 1152},
        ConversionCase{"25 frames of 40 ticks", plain(0xE728, 2000), 1000, 1000, 1500, 1500, 1500},
        ConversionCase{"25 frames, past the end", plain(0xE728, 2000), 3000, 2000, 5000, 2000, 5000},
        ConversionCase{"high byte 0xE3 counts 30 frames", plain(0xE30A, 3000), 300, 1000, 2000, 600, 600},
        ConversionCase{"30 frames of 4 ticks", plain(0xE204, 3000), 120, 1000, 500, 60, 60},
        ConversionCase{"24 frames of 1 tick", plain(0xE801, 100), 24, 1000, 1500, 36, 36},
        ConversionCase{"metrical division 0 has no timing", plain(0, 960), 96, 0, 1000, 0, 0},
        ConversionCase{"0 ticks per frame has no timing", plain(0xE700, 960), 96, 0, 1000, 0, 0},
        ConversionCase{"tempo 0: no time passes, any time is the end", plain(96, 960, 0), 960, 0, 1, 960, Max},
        ConversionCase{"milliseconds saturate", plain(1, 0x0FFFFFFF, 0xFFFFFF), 0x0FFFFFFF, Max, 1000, 0, 0},
        ConversionCase{"ticks saturate", plain(0x7FFF, 100, 1), 0, 0, Max, 100, Max},
        ConversionCase{"past 2^31 ticks", plain(96, 0xFFFFFFFF, 500000), 0xFFFFFFFF, 0xFFFFFFFF, 0x80000000u, 412316860,
                       412316860}),
    [](const auto& testCase) { return std::to_string(testCase.index); });

}  // namespace
}  // namespace reviv
