// Pitch bend in the recorder: bends are written where they were sent, the
// bend range at the track's start while the option is on, no note starts
// bent (also when onset alignment moves its start back over bends), and a
// bend sent for a note the track leaves out (too short) still plays the
// pitch it said on the note the track keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecorderRig.h"
#include "midi/PitchBendWords.h"

namespace reviv {
namespace {

using test::RecorderRig;

struct Step {
    char kind;  // '+' note starts, '-' note ends, 'b' a bend is sent
    int value;  // note index, or the bend's 14-bit value
    uint32_t clock;
    uint32_t lag = 0;  // samples the detector says a note's change lies back
    int note = 40;     // the note a bend was sent for
};

struct Written {
    char kind;  // '+' note-on, '-' note-off, 'b' bend, 'c' controller
    int value;  // key, bend value, or controller number and value (number * 1000 + value)
    uint32_t ms;
    bool operator==(const Written&) const = default;
};

void PrintTo(const Written& w, std::ostream* os) { *os << w.kind << w.value << "@" << w.ms; }

struct BendCase {
    std::string name;
    bool pitchBend;
    bool align;
    std::vector<Step> steps;
    std::vector<Written> expected;  // the track's channel events but the program change, in file order
};

void PrintTo(const BendCase& c, std::ostream* os) { *os << c.name; }

class PitchBendRecordingTest : public ::testing::TestWithParam<BendCase> {};

// Clocks are samples: 11025 are 1000 ms; the document has one tick a millisecond.
TEST_P(PitchBendRecordingTest, WritesTheBendsSoThatNoNoteStartsBent) {
    const BendCase& c = GetParam();
    OutputControls controls;
    controls.pitchBend = c.pitchBend ? 1 : 0;
    RecorderRig rig(test::fixedVolume(), controls);
    rig.recorder.setAlignOnsets(c.align);
    const auto file = test::millisecondFile();
    ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
    ASSERT_TRUE(rig.start(test::conversion()));
    for (const Step& s : c.steps) {
        rig.at(s.clock);
        if (s.kind == '+') rig.on(s.value, 1.0f, s.lag);
        if (s.kind == '-') rig.off(s.value, s.lag);
        if (s.kind == 'b') {
            std::lock_guard<std::mutex> g(rig.mutex);
            rig.recorder.pitchBent(rig.wordsAt(s.note).on, pitchBendWord(0, static_cast<uint32_t>(s.value)));
        }
    }
    rig.at(c.steps.back().clock + 11025);
    rig.finish(test::conversion());

    const test::ParsedFile parsed = rig.file();
    ASSERT_TRUE(parsed.ok);
    std::vector<Written> written;
    for (const auto& e : parsed.tracks.back()) {
        switch (e.status & 0xF0) {
            case 0x90: written.push_back({'+', e.data1, e.tick}); break;
            case 0x80: written.push_back({'-', e.data1, e.tick}); break;
            case 0xE0: written.push_back({'b', e.data1 | (e.data2 << 7), e.tick}); break;
            case 0xB0: written.push_back({'c', e.data1 * 1000 + e.data2, e.tick}); break;
            default: break;
        }
    }
    EXPECT_EQ(written, c.expected);
}

// Note index 40 is key 62, 50 is key 72. The bend range: controllers 101
// and 100 at 0, 6 at 2 semitones, 38 at 0, then 101 and 100 at 127.
std::vector<Written> rangeAt(uint32_t ms, std::vector<Written> then) {
    std::vector<Written> w = {{'c', 101000, ms}, {'c', 100000, ms}, {'c', 6002, ms},
                              {'c', 38000, ms},  {'c', 101127, ms}, {'c', 100127, ms}};
    w.insert(w.end(), then.begin(), then.end());
    return w;
}

constexpr int Centre = static_cast<int>(BendCentre);

INSTANTIATE_TEST_SUITE_P(
    Cases, PitchBendRecordingTest,
    ::testing::Values(
        BendCase{"OffRecordsNotesOnly", false, false,
                 {{'+', 40, 11025}, {'-', 40, 22050}},
                 {{'+', 62, 1000}, {'-', 62, 2000}}},
        BendCase{"OnSaysTheRangeEvenWithoutBends", true, false,
                 {{'+', 40, 11025}, {'-', 40, 22050}},
                 rangeAt(1000, {{'+', 62, 1000}, {'-', 62, 2000}})},
        BendCase{"TheNextNoteStartsCentred", true, false,
                 {{'+', 40, 11025}, {'b', 9421, 12128}, {'b', 9626, 13230}, {'-', 40, 22050},
                  {'+', 50, 33075}, {'b', 7782, 34178, 0, 50}, {'-', 50, 44100}},
                 rangeAt(1000, {{'+', 62, 1000}, {'b', 9421, 1100}, {'b', 9626, 1200}, {'-', 62, 2000},
                                {'b', Centre, 3000}, {'+', 72, 3000}, {'b', 7782, 3100}, {'-', 72, 4000}})},
        BendCase{"AnAlignedStartTakesBackTheBendsAfterIt", true, true,
                 {{'+', 40, 11025}, {'b', 9421, 12128}, {'b', 9626, 13230}, {'b', 9830, 14333},
                  {'-', 40, 15435}, {'+', 50, 16538, 3308}, {'-', 50, 22050}},
                 rangeAt(1000, {{'+', 62, 1000}, {'b', 9421, 1100}, {'b', Centre, 1200}, {'+', 72, 1200},
                                {'-', 62, 1400}, {'-', 72, 2000}})},
        BendCase{"BendsAllTakenBackNeedNoCentre", true, true,
                 {{'+', 40, 11025}, {'b', 9421, 12128}, {'+', 50, 13230, 1103}, {'-', 40, 22050},
                  {'-', 50, 24255}},
                 rangeAt(1000, {{'+', 62, 1000}, {'+', 72, 1100}, {'-', 62, 2000}, {'-', 72, 2200}})},
        // At a vibrato's crest the detector moves to key 63 for 30 ms, too
        // short to keep: its bend of -45 cents plays +55 on key 62.
        BendCase{"AShortNoteBetweenKeepsThePitchSung", true, false,
                 {{'+', 40, 11025}, {'b', 9830, 12128}, {'-', 40, 22050}, {'+', 41, 22050},
                  {'b', 6349, 22160, 0, 41}, {'-', 41, 22381}, {'+', 40, 22381}, {'b', 9830, 22491},
                  {'-', 40, 33075}},
                 rangeAt(1000, {{'+', 62, 1000}, {'b', 9830, 1100}, {'b', 10445, 2010}, {'b', 9830, 2040},
                                {'-', 62, 3000}})}),
    [](const ::testing::TestParamInfo<BendCase>& param) { return param.param.name; });

}  // namespace
}  // namespace reviv
