// Pitch bend at the note output: the detector's pitch reports become bends
// on the note's channel at most every 10 ms and only on change, the channel
// is centred before its next note-on, and the bend range goes out wherever
// the device or the channel is new.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "NoteOutputFixture.h"
#include "midi/PitchBendWords.h"

namespace reviv {
namespace {

using test::noteOffWord;
using test::noteOnWord;
using test::RecorderCall;

std::vector<uint32_t> rangeWords(int channel, int semitones) {
    const auto words = bendRangeWords(channel, semitones);
    return {words.begin(), words.end()};
}

class PitchBendOutput : public test::NoteOutputFixture {
protected:
    void report(int note, float cents, uint32_t clock) {
        locked([&] { out.notePitch(NoteEvent{.note = note, .clock = clock, .cents = cents}); });
    }
    // Another output chosen, as the session moves it: closed, then opened there.
    void moveTo(int deviceId) {
        out.closeMidiOut();
        out.setDevice(deviceId);
        out.openMidiOut();
    }
    // The words sent that are no notes: program changes, controllers, bends.
    std::vector<uint32_t> controlWords() const {
        std::vector<uint32_t> words;
        for (const uint32_t w : system.shortWords())
            if ((w & 0xF0) >= 0xB0) words.push_back(w);
        return words;
    }
    std::vector<RecorderCall> bendsRecorded() const {
        std::vector<RecorderCall> bends;
        for (const RecorderCall& c : recorder.calls)
            if (c.kind == RecorderCall::Bend) bends.push_back(c);
        return bends;
    }
};

TEST(PitchBendWords, ValuesAreRoundedAndHeldInsideTheRange) {
    const struct {
        float cents;
        int range;
        uint32_t value;
    } cases[] = {
        {0, 2, 0x2000},      {30, 2, 9421},        {-30, 2, 6963},     {200, 2, 0x3FFF},  {-200, 2, 0},
        {250, 2, 0x3FFF},    {-1e9f, 2, 0},        {30, 12, 8397},     {-50, 1, 4096},
        {std::numeric_limits<float>::quiet_NaN(), 2, 0x2000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bendValueFor(c.cents, c.range), c.value) << c.cents << " cents, range " << c.range;
    }
    EXPECT_EQ(pitchBendWord(3, 9421), 0xE3u | ((9421u & 0x7F) << 8) | ((9421u >> 7) << 16));
    EXPECT_EQ(bendValueOf(pitchBendWord(3, 9421)), 9421u);
    EXPECT_EQ(rangeWords(1, 12), (std::vector<uint32_t>{0x0065B1, 0x0064B1, 0x0C06B1, 0x0026B1, 0x7F65B1, 0x7F64B1}));
}

// A note on, its reports over time, the next note: which bends go out and
// are recorded, and the centre before the next note-on.
TEST_F(PitchBendOutput, ReportsBecomeLimitedBendsCentredBeforeTheNextNote) {
    out.onPitchBendChanged(true);
    EXPECT_EQ(system.shortWords(), rangeWords(0, 2));
    clearLogs();

    const uint32_t t = 0xFFFFFF00u;  // the clock wraps on the way
    on(47);
    report(47, 30, t);          // the note's first report starts its interval
    report(47, 30, t + 60);     // within 10 ms
    report(47, 30, t + 110);    // sent
    report(47, 30.01f, t + 220);  // the same 14-bit value
    report(47, 35, t + 225);    // changed, 10 ms after the last sent
    report(48, 10, t + 400);    // not the note the channel follows
    off(47);
    on(50);
    report(50, -10, t + 520);
    report(50, -10, t + 629);   // one sample short of the interval
    report(50, -10, t + 630);
    const std::vector<uint32_t> expected = {
        noteOnWord(69),  pitchBendWord(0, 9421),       pitchBendWord(0, 9626),
        noteOffWord(69), pitchBendWord(0, BendCentre), noteOnWord(72), pitchBendWord(0, 7782)};
    EXPECT_EQ(system.shortWords(), expected);
    std::vector<RecorderCall> recorded;
    for (const uint32_t word : {pitchBendWord(0, 9421), pitchBendWord(0, 9626), pitchBendWord(0, 7782)})
        recorded.push_back({RecorderCall::Bend, static_cast<int>(word)});
    EXPECT_EQ(bendsRecorded(), recorded);
}

// A keyboard note is never bent either; a note out of the MIDI range sends nothing.
TEST_F(PitchBendOutput, KeyboardNotesStartCentredAndZeroWordsBendNothing) {
    out.onPitchBendChanged(true);
    on(47);
    report(47, 40, 0);
    report(47, 40, 110);
    clearLogs();
    keyOn(60);
    report(47, 45, 300);  // the channel follows the keyboard note now
    EXPECT_EQ(system.shortWords(), (std::vector<uint32_t>{pitchBendWord(0, BendCentre), noteOnWord(82)}));

    rebuild(60, 0, 100);  // note 87 becomes MIDI 169: no words
    clearLogs();
    on(87);
    report(87, 40, 400);
    report(87, 40, 600);
    EXPECT_TRUE(system.shortWords().empty());
    EXPECT_TRUE(bendsRecorded().empty());
}

TEST_F(PitchBendOutput, OffIgnoresReportsAndTurningItOffCentresWhatIsBent) {
    on(47);
    report(47, 40, 0);
    report(47, 40, 110);
    on(49);
    EXPECT_EQ(system.shortWords(), (std::vector<uint32_t>{noteOnWord(69), noteOnWord(71)}));

    out.onPitchBendChanged(true);
    on(50);
    report(50, 40, 1000);
    report(50, 40, 1110);
    clearLogs();
    out.onPitchBendChanged(false);
    EXPECT_EQ(system.shortWords(), (std::vector<uint32_t>{pitchBendWord(0, BendCentre)}));
    report(50, 20, 1300);
    on(51);
    EXPECT_EQ(system.shortWords(), (std::vector<uint32_t>{pitchBendWord(0, BendCentre), noteOnWord(73)}));
}

// The range follows the device, the channel and its own changes; without
// the option none of it is sent.
TEST_F(PitchBendOutput, RangeGoesOutWithANewDeviceChannelOrRange) {
    moveTo(system.ports().at(0).id);
    out.onChannelChanged(2);
    EXPECT_EQ(controlWords(), (std::vector<uint32_t>{0xC0, 0xC2}));

    out.onPitchBendChanged(true);
    out.onPitchBendRangeChanged(12);
    EXPECT_EQ(bank.controls.bendRange, 12);
    clearLogs();
    out.onChannelChanged(3);
    std::vector<uint32_t> expected = {0xC3};
    for (uint32_t w : rangeWords(3, 12)) expected.push_back(w);
    EXPECT_EQ(controlWords(), expected);

    clearLogs();
    moveTo(system.ports().at(1).id);
    expected[0] = 0xC3;
    EXPECT_EQ(controlWords(), expected);
}

}  // namespace
}  // namespace reviv
