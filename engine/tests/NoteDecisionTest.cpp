// The note decision on energies set by hand: peaks, note life, Single Voice,
// the recorder's levels, Auto Tune and armed recording.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "EventLog.h"
#include "engine/NoteDetector.h"

namespace reviv {
namespace {

using test::Event;
using test::EventKind;
using test::EventLog;

struct Energy {
    int note;
    float value;
};

// Equalizer gain 1 everywhere, so that level = energy.
NoteDetector& prepared(NoteDetector& d, AnalysisSettings s = {}) {
    // Position 500 for every note is what gives that gain of 1; setEqualizer later moves a single
    // note away from it.
    std::array<int32_t, NoteCount> eq;
    eq.fill(500);
    d.startUp(100, s, eq);
    return d;
}

// All energies are zeroed first, so each step stands alone: a note left out of the list is silent
// in that step rather than keeping its earlier energy.
void step(NoteDetector& d, const std::vector<Energy>& energies) {
    for (NoteFilter& n : d.notes()) n.energy = 0;
    for (const Energy& e : energies) d.note(e.note).energy = e.value;
    d.decideNotes();
}

// Each case gets a fresh detector. With a peak of 1000 the neighbours' limit falls between 406 and
// 407, around half of 0.8127 × 1000 = 406.35. The gate comparison is strict: 400 fails and 401
// passes.
TEST(Peaks, QualifyingConditions) {
    struct Case {
        const char* what;
        int sharpnessPos;
        int gatePos;
        std::vector<Energy> energies;
        int note;
        int peak;
    };
    // Defaults: peak factor 0.8127, gate level 400.
    const Case cases[] = {
        {"isolated note above the gate", 500, 800, {{40, 1000}}, 40, 1},
        {"level equal to the gate", 500, 800, {{40, 400}}, 40, 0},
        {"level just above the gate", 500, 800, {{40, 401}}, 40, 1},
        {"open gate, tiny energy", 500, 1000, {{40, 1e-6f}}, 40, 1},
        {"open gate, zero energy", 500, 1000, {}, 40, 0},
        {"neighbours just below the peak factor", 500, 800, {{39, 406}, {40, 1000}, {41, 406}}, 40, 1},
        {"neighbours just above the peak factor", 500, 800, {{39, 407}, {40, 1000}, {41, 407}}, 40, 0},
        {"equal pair: the lower one is the maximum", 0, 800, {{40, 1000}, {41, 1000}}, 40, 1},
        {"equal pair: the upper one is not", 0, 800, {{40, 1000}, {41, 1000}}, 41, 0},
        {"rising slope is no maximum", 0, 800, {{39, 500}, {40, 1000}, {41, 2000}}, 40, 0},
        {"lowest note never qualifies", 0, 1000, {{0, 1000}}, 0, 0},
        {"highest note never qualifies", 0, 1000, {{87, 1000}}, 87, 0},
        {"note 1 above note 0", 0, 1000, {{0, 10}, {1, 1000}}, 1, 1},
        {"note 86 below note 87", 0, 1000, {{86, 1000}, {87, 10}}, 86, 1},
    };
    // An open gate still needs energy above zero. The two edge notes never qualify, yet they still
    // act as neighbours of notes 1 and 86.
    for (const Case& c : cases) {
        NoteDetector d;
        AnalysisSettings s;
        s.sharpnessPos = c.sharpnessPos;
        s.gatePos = c.gatePos;
        prepared(d, s);
        step(d, c.energies);
        EXPECT_EQ(d.note(c.note).peakNow, c.peak) << c.what;
    }
}

// Level is energy times equalizerGainSq. With a gain of 2^1.5 that square is 8, so 300 becomes
// 2400, clearing the gate of 400 that 300 alone would not.
TEST(Peaks, LevelIsEqualizedEnergyAtTheLastQualifyingPeak) {
    NoteDetector d;
    prepared(d);
    d.setEqualizer(40, 1000);  // gain 2^1.5
    step(d, {{40, 300}});     // below the gate without the gain
    const float level = 300 * d.note(40).equalizerGainSq;
    EXPECT_EQ(d.note(40).level, level);
    EXPECT_EQ(d.note(40).peakNow, 1);
    // Note 39 at 500 outweighs 40's 100, so 40 is no maximum and its level stays 2400.
    step(d, {{39, 500}, {40, 100}});  // no longer a maximum: level kept
    EXPECT_EQ(d.note(40).level, level);
    EXPECT_EQ(d.note(40).peakNow, 0);
    // 10 × 8 = 80 is below the gate, so peakNow stays 0 while level still follows this maximum.
    step(d, {{40, 10}});  // a sharp peak below the gate still sets the level
    EXPECT_EQ(d.note(40).level, 10 * d.note(40).equalizerGainSq);
    EXPECT_EQ(d.note(40).peakNow, 0);
}

// Each character is one decision step: '1' the note qualifies, '0' it does not.
TEST(NoteLife, ThreeStepsInARowSwitchOnAndOff) {
    struct Case {
        std::string qualifying;
        std::string on;
    };
    // In 01111110000, steps 1 to 3 qualify, so the note is on from step 3; steps 7 to 9 miss, so
    // it is off from step 9. Two misses in a row, as in 111001110011, leave it on.
    const Case cases[] = {
        {"01111110000", "00011111100"},  // on at n + 2, off at m + 2
        {"1110111000", "0011111110"},    // one missing step does not switch off
        {"0100100100", "0000000000"},    // single steps never switch on
        {"110110110", "000000000"},
        {"111001110011", "001111111111"},
    };
    for (const Case& c : cases) {
        NoteDetector d;
        prepared(d);
        EventLog log(d);
        std::string on;
        std::vector<Event> expected;
        for (std::size_t k = 0; k < c.qualifying.size(); ++k) {
            step(d, c.qualifying[k] == '1' ? std::vector<Energy>{{40, 1000}} : std::vector<Energy>{});
            on += d.note(40).detectedOn ? '1' : '0';
            if (k > 0 && c.on[k] != c.on[k - 1]) {
                expected.push_back(Event{c.on[k] == '1' ? EventKind::On : EventKind::Off, 40});
            }
            // detectedOn starts off, so being on after the first step would also be a switch; no
            // case starts that way.
            if (k == 0 && c.on[k] == '1') expected.push_back(Event{EventKind::On, 40});
        }
        EXPECT_EQ(on, c.on) << c.qualifying;
        EXPECT_EQ(log.events, expected) << c.qualifying;
    }
}

// All three notes switch on in the same third step, and the expected events list them in ascending
// note order.
TEST(NoteLife, PolyphonySoundsEveryQualifyingNote) {
    NoteDetector d;
    prepared(d);
    EventLog log(d);
    for (int k = 0; k < 3; ++k) step(d, {{30, 1000}, {40, 1000}, {50, 1000}});
    EXPECT_EQ(log.events, (std::vector<Event>{{EventKind::On, 30}, {EventKind::On, 40}, {EventKind::On, 50}}));
}

// One step's energies and exactly the events that step alone must produce; the log is cleared
// before each step.
struct VoiceStep {
    std::vector<Energy> energies;
    std::vector<Event> events;
};

// At the end only finalVoice may be marked on, so no other note stays on behind the single voice.
void runSingleVoice(const char* what, const std::vector<VoiceStep>& steps, int finalVoice) {
    NoteDetector d;
    AnalysisSettings s;
    s.singleVoice = 1;
    prepared(d, s);
    EventLog log(d);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        log.events.clear();
        step(d, steps[k].energies);
        EXPECT_EQ(log.events, steps[k].events) << what << ", step " << k;
    }
    EXPECT_EQ(d.currentVoice(), finalVoice) << what;
    for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(d.note(i).detectedOn, i == finalVoice ? 1 : 0) << what << " " << i;
}

// Within a step, off comes before on. A lower note takes over in its own third qualifying step
// while 40 still qualifies. A higher 50 waits until 40 misses its third step in a row, which here
// falls in 50's third step.
TEST(SingleVoice, LowestNoteWins) {
    using E = std::vector<Event>;
    const E none;
    runSingleVoice("two new notes in the same step",
                   {{{{30, 1000}, {50, 1000}}, none}, {{{30, 1000}, {50, 1000}}, none},
                    {{{30, 1000}, {50, 1000}}, E{{EventKind::On, 30}}}},
                   30);
    runSingleVoice("a new lower note takes over at once",
                   {{{{40, 1000}}, none}, {{{40, 1000}}, none}, {{{40, 1000}}, E{{EventKind::On, 40}}},
                    {{{30, 1000}, {40, 1000}}, none}, {{{30, 1000}, {40, 1000}}, none},
                    {{{30, 1000}, {40, 1000}}, E{{EventKind::Off, 40}, {EventKind::On, 30}}}},
                   30);
    runSingleVoice("a new higher note waits",
                   {{{{40, 1000}}, none}, {{{40, 1000}}, none}, {{{40, 1000}}, E{{EventKind::On, 40}}},
                    {{{40, 1000}, {50, 1000}}, none}, {{{40, 1000}, {50, 1000}}, none},
                    {{{40, 1000}, {50, 1000}}, none}, {{{40, 1000}, {50, 1000}}, none}},
                   40);
    runSingleVoice("old note misses its third step as a higher one arrives",
                   {{{{40, 1000}}, none}, {{{40, 1000}}, none}, {{{40, 1000}}, E{{EventKind::On, 40}}},
                    {{{50, 1000}}, none}, {{{50, 1000}}, none},
                    {{{50, 1000}}, E{{EventKind::Off, 40}, {EventKind::On, 50}}}},
                   50);
}

// After setMethod(false), one further qualifying step switches 40 on again, so the earlier
// qualifying steps still count although detectedOn was cleared.
TEST(SingleVoice, MethodChangeClearsNotesButKeepsPeaks) {
    NoteDetector d;
    AnalysisSettings s;
    s.singleVoice = 1;
    prepared(d, s);
    EventLog log(d);
    for (int k = 0; k < 3; ++k) step(d, {{40, 1000}});
    ASSERT_EQ(d.currentVoice(), 40);
    d.setMethod(false);
    EXPECT_EQ(d.currentVoice(), 0);
    EXPECT_EQ(d.note(40).detectedOn, 0);
    EXPECT_EQ(d.note(40).peakNow, 1);
    log.events.clear();
    step(d, {{40, 1000}});
    EXPECT_EQ(log.events, (std::vector<Event>{{EventKind::On, 40}}));
}

// In the first step 40's level of 1000 enters its Sounding slot, and in the second its kept level
// is added again: 2000 over 2. With the pointer null, the third step adds nothing. Sounding slot 0
// counts both steps at level 0, and Released slot 41 collects nothing.
TEST(RecorderLevels, SoundingSlotsCollectTheCurrentLevel) {
    NoteDetector d;
    prepared(d);
    std::vector<NoteSlot> slots(NoteCount);
    slots[40].state = SlotState::Sounding;
    slots[41].state = SlotState::Released;
    slots[0].state = SlotState::Sounding;
    d.recordLink().slots = slots.data();
    step(d, {{40, 1000}});
    step(d, {{39, 800}, {40, 500}});  // not a peak: the level of the last peak counts again
    d.recordLink().slots = nullptr;
    step(d, {{40, 1000}});
    EXPECT_EQ(slots[40].levelSum, 2000.0f);
    EXPECT_EQ(slots[40].levelCount, 2);
    EXPECT_EQ(slots[0].levelSum, 0.0f);
    EXPECT_EQ(slots[0].levelCount, 2);
    EXPECT_EQ(slots[41].levelCount, 0);
}

// Two qualifying steps are one short of a note-on. In the next step 40 reaches its third:
// ArmedRecording precedes its On, and arming is cleared, so 50's On brings no second
// ArmedRecording.
TEST(ArmedRecording, StartsOnceBeforeTheFirstNoteOn) {
    NoteDetector d;
    prepared(d);
    EventLog log(d);
    d.recordLink().autoRecordArmed = 1;
    for (int k = 0; k < 2; ++k) step(d, {{40, 1000}});
    EXPECT_EQ(d.recordLink().recording, 0);
    for (int k = 0; k < 6; ++k) step(d, {{40, 1000}, {50, 1000}});
    EXPECT_EQ(log.events, (std::vector<Event>{{EventKind::ArmedRecording, 0}, {EventKind::On, 40},
                                              {EventKind::On, 50}}));
    EXPECT_EQ(log.recordingFlags[1], 1);  // already recording at the note-on
    EXPECT_EQ(d.recordLink().autoRecordArmed, 0);
    EXPECT_EQ(d.recordLink().recording, 1);
}

// The expected values fit tunePos + 100 × dev, truncated, then moved by whole steps of 200 into
// 51..349. For example, 200 + 1.5 gives 201, and 330 + 30 = 360 gives 160.
TEST(AutoTune, TargetArithmetic) {
    struct Case {
        int tunePos;
        float dev;
        std::optional<int> target;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {200, 0.015f, 201},
        {200, -0.015f, 198},  // 198.5 truncated
        {200, -1.6f, 240},    // 40 raised by a semitone
        {330, 0.3f, 160},     // 360 lowered by a semitone
        {200, 0.01f, std::nullopt},
        {200, -0.01f, std::nullopt},
        {200, 0.0f, std::nullopt},
        {200, 1.5f, 150},     // 350 is lowered
        {200, 1.49f, 349},
        {200, -1.5f, 250},    // 50 is raised
        {200, -1.49f, 51},
        {0, -3.0f, 100},      // -300 raised by two semitones
        {400, 5.0f, 300},     // 900 lowered by three semitones
        {200, nan, std::nullopt},
        {200, inf, std::nullopt},
        {200, -inf, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoteDetector::tuneTargetFor(c.tunePos, c.dev), c.target) << c.tunePos << " " << c.dev;
    }
    // Deviations far beyond any real one still give a position within 51..349.
    for (float dev : {1e6f, -1e6f, 3.3e7f, 1e30f, -1e36f}) {
        const std::optional<int> target = NoteDetector::tuneTargetFor(200, dev);
        ASSERT_TRUE(target.has_value()) << dev;
        EXPECT_GE(*target, 51) << dev;
        EXPECT_LE(*target, 349) << dev;
    }
    EXPECT_EQ(NoteDetector::tuneTargetFor(200, 1e6f), 200);  // 100000200 is whole semitones away
    // A target beyond the float range proposes nothing.
    EXPECT_EQ(NoteDetector::tuneTargetFor(200, 3e38f), std::nullopt);
    EXPECT_EQ(NoteDetector::tuneTargetFor(200, -3e38f), std::nullopt);
}

// With peak factor 2, note 40 qualifies between 1e5 and 6e5. One step is too few for a note-on, so
// the proposal is the only event.
TEST(AutoTune, MovesTheTuningTowardsTheStrongerSide) {
    struct Case {
        const char* what;
        float lower;
        float upper;
        bool up;
    };
    const Case cases[] = {{"energy above the peaks", 1e5f, 6e5f, true}, {"energy below", 6e5f, 1e5f, false}};
    for (const Case& c : cases) {
        NoteDetector d;
        AnalysisSettings s;
        s.autoTune = 1;
        s.sharpnessPos = 0;  // peak factor 2: the neighbours may be strong
        prepared(d, s);
        EventLog log(d);
        step(d, {{39, c.lower}, {40, 1e6f}, {41, c.upper}});
        ASSERT_EQ(log.events.size(), 1u) << c.what;
        const int target = log.events[0].value;
        EXPECT_EQ(log.events[0].kind, EventKind::AutoTune);
        EXPECT_EQ(c.up, target > 200) << c.what << " " << target;
        EXPECT_EQ(d.autoTuneTarget(), target);
        EXPECT_EQ(log.tunePosAtProposal, target) << "applied before the listener hears of it";

        // The coefficients must match a detector built by hand at the target, with the same 500
        // and 100 that prepared uses.
        NoteDetector expected;
        expected.computeCoefficients(0.017, target);
        expected.scaleInputs(500, 100);
        for (int i = 0; i < NoteCount; ++i) {
            EXPECT_EQ(d.note(i).inputCoef10, expected.note(i).inputCoef10) << i;
            EXPECT_EQ(d.note(i).stateCoef01, expected.note(i).stateCoef01) << i;
        }
    }
}

// With AutoTune off, the same shape that proposed a move in the previous test gives no event and
// leaves tunePos at 200.
TEST(AutoTune, NothingWithoutPeaksOrWhenOff) {
    NoteDetector d;
    AnalysisSettings s;
    s.autoTune = 1;
    prepared(d, s);
    EventLog log(d);
    const float low = d.autoTuneLow(), mid = d.autoTuneMid(), high = d.autoTuneHigh();
    step(d, {{39, 300}, {40, 100}, {41, 300}});  // no qualifying peak: M = 0
    EXPECT_EQ(d.autoTuneLow(), low);
    EXPECT_EQ(d.autoTuneMid(), mid);
    EXPECT_EQ(d.autoTuneHigh(), high);
    d.setAutoTune(false);
    d.setSharpnessPosition(0);
    step(d, {{39, 1e5f}, {40, 1e6f}, {41, 6e5f}});
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(d.settings().tunePos, 200);
}

}  // namespace
}  // namespace reviv
