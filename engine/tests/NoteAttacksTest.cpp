// The automatic analysis hears strokes: a tone struck again at the same
// pitch gives a new note each time, with or without a gap, while a tone that
// swells, trembles or wavers stays one note; in the ordinary and the
// low-latency decision.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "AutoPresetSettings.h"
#include "engine/NoteDetector.h"

namespace reviv {
namespace {

constexpr double Rate = 11025;
constexpr double Lead = 0.1;  // seconds of silence before and after the tone
const std::vector<double> Partials{1.0, 0.5, 0.33, 0.25, 0.2};

using Shape = std::function<double(double)>;  // seconds into the tone -> amplitude or cents

// A tone of bank note `note` lasting `seconds`, its amplitude and pitch
// following `gain` and `cents`.
std::vector<float> shapedTone(int note, double seconds, const Shape& gain, const Shape& cents) {
    const double f0 = 440.0 * std::pow(2.0, (note - 47) / 12.0);
    const auto lead = static_cast<std::size_t>(Lead * Rate);
    const auto length = static_cast<std::size_t>(seconds * Rate);
    std::vector<float> signal(lead + length + lead, 0.0f);
    double phase = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / Rate;
        phase += 2 * std::numbers::pi * f0 * std::pow(2.0, cents(t) / 1200) / Rate;
        double v = 0;
        for (std::size_t k = 0; k < Partials.size(); ++k) {
            if (f0 * static_cast<double>(k + 1) < Rate / 2) v += Partials[k] * std::sin(static_cast<double>(k + 1) * phase);
        }
        signal[lead + n] = static_cast<float>(6000.0 * gain(t) * v);
    }
    return signal;
}

// Strokes every `period` seconds: a 5 ms rise, then a decay of `decay` per
// second, and `gap` seconds of silence before the next stroke.
Shape strokes(double period, double decay, double gap) {
    return [=](double t) {
        const double in = std::fmod(t, period);
        if (in >= period - gap) return 0.0;
        return std::min(1.0, in / 0.005) * std::exp(-decay * in);
    };
}

// A held tone that dips to `depth` for `dip` seconds every `period` seconds:
// a wind player's tongue or a singer's consonant between repeated notes.
Shape tongued(double period, double dip, double depth) {
    return [=](double t) {
        const double in = std::fmod(t, period);
        return in < period - dip ? 1.0 : depth;
    };
}

struct Switch {
    bool on;
    int note;
    bool attack;
};

class SwitchLog : public NoteListener {
public:
    explicit SwitchLog(NoteDetector& d) : detector_(d) { d.setListener(this); }
    ~SwitchLog() override { detector_.setListener(nullptr); }
    void noteOn(const NoteEvent& e) override { switches.push_back({true, e.note, e.attack}); }
    void noteOff(const NoteEvent& e) override { switches.push_back({false, e.note, false}); }
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
    std::vector<Switch> switches;

private:
    NoteDetector& detector_;
};

std::vector<Switch> hear(const std::vector<float>& signal, bool lowLatency) {
    NoteDetector d;
    d.startUp(144, test::autoPresetSettings(lowLatency));
    SwitchLog log(d);
    d.processSamples(signal.data(), signal.size());
    return log.switches;
}

// Every note-on, as "note", or "note!" for a later one heard as a new
// stroke (the first of a key starts it however it is heard); with `only`, the
// note-ons of that note alone.
std::string onsText(const std::vector<Switch>& switches, int only = -1) {
    std::string s;
    std::vector<bool> started(NoteCount, false);
    for (const Switch& w : switches) {
        if (!w.on || (only >= 0 && w.note != only)) continue;
        s += std::to_string(w.note) + (w.attack && started[static_cast<std::size_t>(w.note)] ? "! " : " ");
        started[static_cast<std::size_t>(w.note)] = true;
    }
    return s;
}

int strokes(const std::vector<Switch>& switches, int note) {
    int n = 0;
    for (const Switch& w : switches) n += w.on && w.note == note ? 1 : 0;
    return n;
}

// The first stroke starts the note; every later one is heard as a new stroke.
std::string repeated(int note, int times) {
    std::string s;
    for (int k = 0; k < times; ++k) s += std::to_string(note) + (k > 0 ? "! " : " ");
    return s;
}

TEST(NoteAttacks, EveryStrokeStartsANoteAndASwellStaysOne) {
    const Shape steady = [](double) { return 1.0; };
    const Shape inTune = [](double) { return 0.0; };
    struct Case {
        std::string what;
        Shape gain;
        Shape cents;
        double seconds;
        int strokes;
    };
    const std::vector<Case> cases = {
        {"struck again after a short gap", strokes(0.4, 3.0, 0.03), inTune, 1.6, 4},
        {"struck again as it rings", strokes(0.4, 4.0, 0.0), inTune, 1.6, 4},
        {"re-tongued: an 80 ms dip of 30 dB", tongued(0.4, 0.08, 0.03), inTune, 1.6, 4},
        {"crescendo over two seconds", [](double t) { return 0.1 + 0.45 * t; }, inTune, 2.0, 1},
        {"tremolo, 6 Hz and 30 % of the amplitude", [](double t) { return 1 + 0.3 * std::sin(12 * std::numbers::pi * t); },
         inTune, 2.0, 1},
        // As deep as a whistle's: the low-latency decision's quicker power
        // must not make its swing a stroke.
        {"tremolo, 7 Hz and 60 % of the amplitude", [](double t) { return 1 + 0.6 * std::sin(14 * std::numbers::pi * t); },
         inTune, 2.0, 1},
        {"vibrato, 5.5 Hz and 40 cents", steady, [](double t) { return 40 * std::sin(11 * std::numbers::pi * t); },
         2.0, 1},
        {"a swell after a decay", [](double t) { return t < 0.5 ? std::exp(-1.4 * t) : 0.5 + 0.5 * std::min(1.0, (t - 0.5) / 0.3); },
         inTune, 1.5, 1},
    };
    for (int note : {21, 38, 62}) {  // G2, C4, C6
        for (const Case& c : cases) {
            const std::vector<float> signal = shapedTone(note, c.seconds, c.gain, c.cents);
            EXPECT_EQ(onsText(hear(signal, false)), repeated(note, c.strokes)) << c.what << ", note " << note;
            // The low-latency decision may take a low note's neighbour for a
            // few milliseconds before it settles: its own notes count there.
            // A note it restarts after a gap may start before the ordinary
            // steps show the rise, unmarked: the strokes are counted.
            EXPECT_EQ(strokes(hear(signal, true), note), c.strokes) << c.what << ", note " << note << ", low latency";
        }
    }
}

// The ends and starts alternate on the key, so that an output never holds a
// key it was told to strike again.
TEST(NoteAttacks, AStrokeEndsTheSoundingNoteFirst) {
    const std::vector<float> signal = shapedTone(38, 1.6, strokes(0.4, 4.0, 0.0), [](double) { return 0.0; });
    for (bool quick : {false, true}) {
        bool sounding = false;
        for (const Switch& w : hear(signal, quick)) {
            EXPECT_NE(w.on, sounding) << (quick ? "low latency" : "ordinary");
            sounding = w.on;
        }
        EXPECT_FALSE(sounding);
    }
}

}  // namespace
}  // namespace reviv
