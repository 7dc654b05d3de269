// The automatic analysis on generated melodies: the same notes, on the right
// octave, whatever the timbre and whatever the level from -40 to -1 dBFS;
// no notes from noise or silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EventLog.h"
#include "engine/InputLevel.h"
#include "engine/NoteDetector.h"
#include "testsupport/Tones.h"
#include "testsupport/WhiteNoise.h"

namespace reviv {
namespace {

using test::EventKind;

// Partials of the timbres: a whistle, a clarinet-like tone (odd harmonics
// only), a tone whose octave is stronger than its fundamental, a sawtooth.
const std::vector<double> Sine{1.0};
const std::vector<double> OddHarmonics{1.0, 0, 0.6, 0, 0.4, 0, 0.25, 0, 0.15};
const std::vector<double> StrongSecond{0.6, 1.0, 0.5, 0.3, 0.2};
const std::vector<double> StrongThird{0.7, 0.4, 1.0, 0.3, 0.2};
const std::vector<double> Sawtooth{1.0,      1.0 / 2, 1.0 / 3, 1.0 / 4,  1.0 / 5,  1.0 / 6,
                                   1.0 / 7, 1.0 / 8, 1.0 / 9, 1.0 / 10, 1.0 / 11, 1.0 / 12};

// C4 E4 G4 C5 and a low line, as bank notes (MIDI note - 22).
const std::vector<int> HighMelody{38, 42, 45, 50};
const std::vector<int> LowMelody{21, 28, 24, 33};

constexpr std::size_t NoteSamples = 4410;  // 400 ms
constexpr std::size_t GapSamples = 1102;   // 100 ms
constexpr std::size_t Lead = 1100;

AnalysisSettings automaticSettings() {
    AnalysisSettings s;
    s.automatic = 1;
    s.singleVoice = 1;
    return s;
}

std::vector<float> melody(const std::vector<int>& notes, const std::vector<double>& partials, double peakDb) {
    std::vector<float> signal;
    std::size_t at = Lead;
    for (int note : notes) {
        test::Tone tone = test::bankTone(note, at, at + NoteSamples, partials, 1.0);
        tone.fadeSamples = 110;
        tone.belowNyquistOnly = true;
        test::addTone(signal, tone);
        at += NoteSamples + GapSamples;
    }
    signal.resize(at + 2 * GapSamples, 0.0f);
    float peak = 0;
    for (float v : signal) peak = std::max(peak, std::fabs(v));
    const double scale = 32767.0 * std::pow(10.0, peakDb / 20.0) / peak;
    for (float& v : signal) v = static_cast<float>(v * scale);
    return signal;
}

std::vector<float> noise(double peakDb, std::size_t length) {
    test::WhiteNoise source(7, 1.0);
    std::vector<float> signal(length);
    for (float& v : signal) v = static_cast<float>(source.next());
    float peak = 0;
    for (float v : signal) peak = std::max(peak, std::fabs(v));
    const double scale = 32767.0 * std::pow(10.0, peakDb / 20.0) / peak;
    for (float& v : signal) v = static_cast<float>(v * scale);
    return signal;
}

// The notes switched on, in order, for a file: measured first, then fed at the
// gain the measurement gives, as the file reader does.
std::vector<int> notesOfFile(std::vector<float> signal) {
    LevelMeter meter;
    meter.add(signal.data(), signal.size());
    const float gain = meter.gain();
    for (float& v : signal) v *= gain;
    NoteDetector d;
    d.startUp(144, automaticSettings());
    test::EventLog log(d);
    d.processSamples(signal.data(), signal.size());
    std::vector<int> on;
    for (const test::Event& e : log.events)
        if (e.kind == EventKind::On) on.push_back(e.value);
    return on;
}

std::string text(const std::vector<int>& notes) {
    std::string s;
    for (int n : notes) s += std::to_string(n) + " ";
    return s;
}

TEST(AutomaticAnalysis, EveryTimbreAtEveryLevelGivesTheMelodyOnItsOctave) {
    struct Timbre {
        const char* name;
        const std::vector<double>* partials;
    };
    const Timbre timbres[] = {{"sine", &Sine},
                              {"odd harmonics", &OddHarmonics},
                              {"strong 2nd", &StrongSecond},
                              {"strong 3rd", &StrongThird},
                              {"sawtooth", &Sawtooth}};
    for (const std::vector<int>* line : {&HighMelody, &LowMelody}) {
        for (const Timbre& t : timbres) {
            for (double db : {-40.0, -20.0, -1.0}) {
                EXPECT_EQ(text(notesOfFile(melody(*line, *t.partials, db))), text(*line))
                    << t.name << " at " << db << " dBFS";
            }
        }
    }
}

// Live: the input gain follows the player from the first note on, buffer by
// buffer, and the notes come out on their octave at every level.
TEST(AutomaticAnalysis, LiveInputGainGivesTheMelodyAtEveryLevel) {
    for (const std::vector<double>* partials : {&Sine, &OddHarmonics, &Sawtooth}) {
        for (double db : {-40.0, -20.0, -1.0}) {
            std::vector<float> signal = melody(HighMelody, *partials, db);
            test::WhiteNoise hiss(11, 32767.0 * std::pow(10.0, (db - 50) / 20));
            for (float& v : signal) v += static_cast<float>(hiss.next());
            NoteDetector d;
            d.startUp(144, automaticSettings());
            test::EventLog log(d);
            AutoGain gain;
            std::vector<float> buffer(110);
            for (std::size_t at = 0; at + buffer.size() <= signal.size(); at += buffer.size()) {
                gain.process(signal.data() + at, buffer.data(), buffer.size());
                d.processSamples(buffer.data(), buffer.size());
            }
            std::vector<int> on;
            for (const test::Event& e : log.events)
                if (e.kind == EventKind::On) on.push_back(e.value);
            EXPECT_EQ(text(on), text(HighMelody)) << partials->size() << " partials at " << db << " dBFS";
        }
    }
}

// A recording without silence: a note held from the first sample to the
// last, over a faint hiss, is measured as music, not as a steady background.
TEST(AutomaticAnalysis, AHeldNoteWithoutSilenceGivesItsNote) {
    for (const std::vector<double>* partials : {&Sine, &OddHarmonics, &Sawtooth}) {
        for (double db : {-40.0, -20.0, -1.0}) {
            std::vector<float> signal;
            test::Tone tone = test::bankTone(38, 0, 3 * 11025, *partials, 1.0);
            tone.belowNyquistOnly = true;
            test::addTone(signal, tone);
            float peak = 0;
            for (float v : signal) peak = std::max(peak, std::fabs(v));
            const double scale = 32767.0 * std::pow(10.0, db / 20.0) / peak;
            test::WhiteNoise hiss(5, 32767.0 * std::pow(10.0, (db - 30) / 20));
            for (float& v : signal) v = static_cast<float>(v * scale + hiss.next());
            EXPECT_EQ(text(notesOfFile(signal)), "38 ") << partials->size() << " partials at " << db << " dBFS";
        }
    }
}

TEST(AutomaticAnalysis, NoiseAndSilenceGiveNoNotes) {
    for (double db : {-40.0, -20.0, -6.0, -1.0}) {
        EXPECT_EQ(text(notesOfFile(noise(db, 5 * 11025))), "") << "noise at " << db << " dBFS";
        // Brown noise: white noise through a leaky integrator, as smooth as a low tone.
        std::vector<float> brown = noise(db, 5 * 11025);
        float state = 0;
        for (float& v : brown) v = state = 0.99f * state + 0.1f * v;
        EXPECT_EQ(text(notesOfFile(brown)), "") << "brown noise at " << db << " dBFS";
    }
    EXPECT_EQ(text(notesOfFile(std::vector<float>(5 * 11025, 0.0f))), "");
}

TEST(LevelMeter, LevelFollowsTheLoudFramesAndIgnoresAClick) {
    std::vector<float> signal = melody(HighMelody, Sawtooth, -30.0);
    const float quiet = 32767.0f * std::pow(10.0f, -30.0f / 20.0f);
    signal[signal.size() / 3] = 30000.0f;  // a click
    LevelMeter meter;
    meter.add(signal.data(), signal.size());
    EXPECT_NEAR(20 * std::log10(meter.level() / quiet), 0.0, 0.5);
    EXPECT_NEAR(20 * std::log10(meter.gain() * meter.level() / AutoLevelTarget), 0.0, 0.5);

    // The gain brings every level to the same place, up to its bounds.
    for (double db : {-60.0, -40.0, -10.0, 0.0, 10.0}) {
        const std::vector<float> s = melody(HighMelody, Sine, db);
        LevelMeter m;
        m.add(s.data(), s.size());
        const double expected = std::clamp(AutoLevelTarget / (32767.0 * std::pow(10.0, db / 20.0)),
                                           double{AutoGainMin}, double{AutoGainMax});
        EXPECT_NEAR(m.gain() / expected, 1.0, 0.07) << db;
    }
    LevelMeter silent;
    const std::vector<float> zeros(10000, 0.0f);
    silent.add(zeros.data(), zeros.size());
    EXPECT_EQ(silent.level(), 0.0f);
    EXPECT_EQ(silent.gain(), 1.0f);
}

// Live: the gain settles on a quiet singer within the first note, does not
// move inside a held note and does not lift the pause after it.
TEST(AutoGain, FollowsTheSingerWithoutPumping) {
    for (double db : {-40.0, -25.0, -10.0}) {
        const double amplitude = 32767.0 * std::pow(10.0, db / 20.0);
        std::vector<float> signal;
        test::Tone tone = test::bankTone(40, 1100, 1100 + 3 * 11025, Sawtooth, amplitude / 2.5);
        tone.belowNyquistOnly = true;
        test::addTone(signal, tone);
        signal.resize(signal.size() + 3 * 11025, 0.0f);
        // A faint background throughout.
        test::WhiteNoise hiss(3, amplitude * 0.003);
        for (float& v : signal) v += static_cast<float>(hiss.next());

        AutoGain agc;
        std::vector<float> out(signal.size());
        std::vector<float> gains;
        for (std::size_t at = 0; at < signal.size(); at += 256) {
            const std::size_t n = std::min<std::size_t>(256, signal.size() - at);
            agc.process(signal.data() + at, out.data() + at, n);
            gains.push_back(agc.gain());
        }
        const auto gainAt = [&](double seconds) { return gains[static_cast<std::size_t>(seconds * 11025 / 256)]; };
        float peak = 0;
        for (std::size_t i = 11025; i < 2 * 11025; ++i) peak = std::max(peak, std::fabs(out[i]));
        EXPECT_NEAR(20 * std::log10(peak / AutoLevelTarget), 0.0, 3.0) << db;
        EXPECT_NEAR(gainAt(3.0) / gainAt(0.5), 1.0, 0.03) << db;  // held note
        EXPECT_NEAR(gainAt(6.0) / gainAt(3.0), 1.0, 0.03) << db;  // the pause after it
    }

    // Noise alone is never raised.
    AutoGain agc;
    std::vector<float> n = noise(-40.0, 10 * 11025);
    agc.process(n.data(), n.data(), n.size());
    EXPECT_LE(agc.gain(), 1.0f);
}

}  // namespace
}  // namespace reviv
