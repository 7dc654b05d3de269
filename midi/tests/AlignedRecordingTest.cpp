// Onset alignment in the recorder: detected notes recorded from the time the
// detector estimates for the change in the sound (the note event's lag).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecorderRig.h"

namespace reviv {
namespace {

using test::RecorderRig;

struct Event {
    char kind;  // '+' note starts, '*' starts as a new stroke, '-' note ends
    int note;
    uint32_t clock;
    uint32_t lag;  // samples the detector says the change lies back
};

struct Written {
    bool on;
    int key;
    uint32_t ms;
    bool operator==(const Written&) const = default;
};

struct AlignCase {
    std::string name;
    bool align;
    int32_t minimalMs;
    uint32_t startClock;  // 0: a conversion; else a live recording at that clock
    std::vector<Event> events;
    std::vector<Written> expected;  // the track's note events in file order (ms = ticks)
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class AlignedRecordingTest : public ::testing::TestWithParam<AlignCase> {};

// Clocks are samples; 11025 samples are 1000 ms, and 1 ms is 11.025 samples.
TEST_P(AlignedRecordingTest, PlacesNotesAtTheirEstimatedTimes) {
    const AlignCase& c = GetParam();
    RecorderSettings settings = test::fixedVolume();
    settings.minimalDurationMs = c.minimalMs;
    RecorderRig rig(settings);
    rig.recorder.setAlignOnsets(c.align);
    EXPECT_EQ(rig.recorder.alignOnsets(), c.align);
    // One tick a millisecond, 10 s long, so that a live recording can start inside it.
    const auto file = test::smfFile(1, 1000, {{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0xCE, 0x10, 0xFF, 0x2F, 0x00}});
    ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
    if (c.startClock == 0) {
        ASSERT_TRUE(rig.start(test::conversion()));
    } else {
        // The slider at startClock samples of a 10 s file.
        const int32_t slider = static_cast<int32_t>(c.startClock * 1000 / 110250);
        ASSERT_TRUE(rig.start(test::live(slider, 1000)));
    }
    for (const Event& e : c.events) {
        rig.at(e.clock);
        if (e.kind == '-') {
            rig.off(e.note, e.lag);
        } else {
            rig.on(e.note, 1.0f, e.lag, e.kind == '*');
        }
    }
    rig.at(c.events.back().clock + 11025);
    rig.finish(test::live());
    std::vector<Written> written;
    for (const auto& e : rig.recordedNotes()) {
        written.push_back({(e.status & 0xF0) == 0x90, e.data1, e.tick});
    }
    EXPECT_EQ(written, c.expected);
}

// Note index 40 is key 62, 50 is key 72. A lag of 1102.5 samples is 100 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignedRecordingTest,
    ::testing::Values(
        AlignCase{"OffByDefaultTheLagIsIgnored", false, 50, 0,
                  {{'+', 40, 11025, 1103}, {'-', 40, 22050, 1103}},
                  {{true, 62, 1000}, {false, 62, 2000}}},
        AlignCase{"OnAndOffMoveBack", true, 50, 0,
                  {{'+', 40, 11025, 1103}, {'-', 40, 22050, 551}},
                  {{true, 62, 900}, {false, 62, 1950}}},
        // The second note's start lies before the first note's end once
        // aligned: it is written in time order, before that note-off.
        AlignCase{"AnEarlierStartGoesBeforeEventsAlreadyRecorded", true, 50, 0,
                  {{'+', 40, 11025, 0}, {'-', 40, 22050, 0}, {'+', 50, 22600, 2205}, {'-', 50, 33075, 0}},
                  {{true, 62, 1000}, {true, 72, 1850}, {false, 62, 2000}, {false, 72, 3000}}},
        AlignCase{"NeverBeforeTheRecordingStarted", true, 50, 11025,
                  {{'+', 40, 11300, 2205}, {'-', 40, 22050, 0}},
                  {{true, 62, 1000}, {false, 62, 2000}}},
        AlignCase{"NeverBeforeTheConversionStarted", true, 50, 0,
                  {{'+', 40, 300, 2205}, {'-', 40, 11025, 0}},
                  {{true, 62, 0}, {false, 62, 1000}}},
        // The same key struck again: its aligned start would precede the
        // previous end. It follows that end, so the pairs stay apart...
        AlignCase{"ARestrikeFollowsThePreviousEnd", true, 0, 0,
                  {{'+', 40, 11025, 0}, {'-', 40, 22050, 0}, {'+', 40, 22100, 1103}, {'-', 40, 33075, 0}},
                  {{true, 62, 1000}, {false, 62, 2000}, {true, 62, 2000}, {false, 62, 3000}}},
        // ...and within the minimal duration it joins the previous note.
        AlignCase{"ARestrikeWithinTheMinimalDurationMerges", true, 50, 0,
                  {{'+', 40, 11025, 0}, {'-', 40, 22050, 0}, {'+', 40, 22100, 1103}, {'-', 40, 33075, 0}},
                  {{true, 62, 1000}, {false, 62, 3000}}},
        // A new stroke the detector heard is a note of its own however
        // short the gap, aligned or not; its start follows the end.
        AlignCase{"ANewStrokeWithinTheMinimalDurationStaysApart", true, 50, 0,
                  {{'+', 40, 11025, 0}, {'-', 40, 22050, 1103}, {'*', 40, 22050, 1103}, {'-', 40, 33075, 0}},
                  {{true, 62, 1000}, {false, 62, 1900}, {true, 62, 1900}, {false, 62, 3000}}},
        AlignCase{"ANewStrokeAtTheStepItsKeyEndedStaysApart", false, 50, 0,
                  {{'+', 40, 11025, 0}, {'-', 40, 22050, 0}, {'*', 40, 22050, 0}, {'-', 40, 33075, 0}},
                  {{true, 62, 1000}, {false, 62, 2000}, {true, 62, 2000}, {false, 62, 3000}}},
        AlignCase{"AnEndAlignedBeforeItsStartDropsTheNote", true, 50, 0,
                  {{'+', 40, 11025, 0}, {'-', 40, 11100, 1103}, {'+', 50, 22050, 0}, {'-', 50, 33075, 0}},
                  {{true, 72, 2000}, {false, 72, 3000}}}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace reviv
