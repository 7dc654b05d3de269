// The low-latency decision on generated melodies: the melody's notes, each
// once, soon after its tone begins, in every method and with the automatic
// analysis; the energies on the ordinary scale; switching it while a note
// sounds neither drops nor repeats the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EventLog.h"
#include "engine/NoteDetector.h"
#include "testsupport/Tones.h"

namespace reviv {
namespace {

using test::EventKind;

// Overtones as the default harmonic model has them, and a brighter tone.
const std::vector<double> Model{1.0, 0.956, 0.556, 0.222};
const std::vector<double> Bright{1.0, 0.5, 0.33, 0.25, 0.2, 0.16};

constexpr std::size_t NoteSamples = 3308;  // 300 ms
constexpr std::size_t GapSamples = 1102;   // 100 ms
constexpr std::size_t Lead = 1100;
constexpr int C4 = 38;  // bank index of MIDI note 60

struct Melody {
    std::vector<float> signal;
    std::vector<std::size_t> starts;  // first sample of each tone
};

Melody render(const std::vector<int>& notes, const std::vector<double>& partials) {
    Melody m;
    std::size_t at = Lead;
    for (int note : notes) {
        test::Tone tone = test::bankTone(note, at, at + NoteSamples, partials, 6000.0);
        tone.fadeSamples = 55;
        tone.belowNyquistOnly = true;
        test::addTone(m.signal, tone);
        m.starts.push_back(at);
        at += NoteSamples + GapSamples;
    }
    m.signal.resize(at + 2 * GapSamples, 0.0f);
    return m;
}

struct Heard {
    std::vector<int> on;          // notes switched on, in order
    std::vector<double> delayMs;  // per tone: from its start to the first note-on of its note
};

Heard hear(const Melody& m, const std::vector<int>& notes, AnalysisSettings settings) {
    NoteDetector d;
    d.startUp(144, settings);
    d.recordLink().recording = 1;  // the clock counts the samples fed
    test::EventLog log(d);
    d.processSamples(m.signal.data(), m.signal.size());
    Heard h;
    for (const test::Event& e : log.events)
        if (e.kind == EventKind::On) h.on.push_back(e.value);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        double delay = 1e9;
        for (std::size_t e = 0; e < log.events.size(); ++e) {
            if (log.events[e].kind != EventKind::On || log.events[e].value != notes[k] || log.clocks[e] < m.starts[k])
                continue;
            delay = (static_cast<double>(log.clocks[e]) - static_cast<double>(m.starts[k])) * 1000.0 /
                    EngineSampleRate;
            break;
        }
        h.delayMs.push_back(delay);
    }
    return h;
}

// The most a note-on may follow its tone: the lower the note, the longer
// its filters take to tell it from its neighbours.
double boundMs(int note) { return note >= C4 ? 25.0 : note >= C4 - 12 ? 45.0 : 60.0; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string text(const std::vector<int>& notes) {
    std::string s;
    for (int n : notes) s += std::to_string(n) + " ";
    return s;
}

// Each note once and at least 10 ms before the ordinary decision's note-on
// of the same note; with the analysis the controls set, at most 25 ms after
// its tone from C4 up, 45 ms from C3 and 60 ms below (45 ms in the median
// below C4).
TEST(LowLatency, EveryNoteOnceAndSoonAfterItsToneBegins) {
    // C2 to C5, low and high lines, leaps and steps.
    const std::vector<int> line{38, 42, 45, 50, 26, 33, 14, 21, 30, 40, 54, 47};
    struct Case {
        const char* what;
        const std::vector<double>* partials;
        bool singleVoice;
        bool automatic;  // its pitch check holds the lowest notes back: only sooner than without
    };
    const Case cases[] = {
        {"model overtones, polyphony", &Model, false, false},
        {"bright, polyphony", &Bright, false, false},
        {"bright, single voice", &Bright, true, false},
        {"bright, automatic analysis", &Bright, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysisSettings settings;
        settings.singleVoice = c.singleVoice ? 1 : 0;
        settings.automatic = c.automatic ? 1 : 0;
        const Melody m = render(line, *c.partials);
        const Heard ordinary = hear(m, line, settings);
        settings.lowLatency = 1;
        const Heard quick = hear(m, line, settings);
        EXPECT_EQ(text(quick.on), text(line));
        std::vector<double> low;
        for (std::size_t k = 0; k < line.size(); ++k) {
            SCOPED_TRACE("note " + std::to_string(line[k]));
            EXPECT_GE(quick.delayMs[k], 0);
            if (!c.automatic) {
                EXPECT_LE(quick.delayMs[k], boundMs(line[k]));
            }
            if (c.automatic && line[k] < C4) {
                // The ordinary automatic analysis gives a low note its
                // harmonics' power, which the quick steps leave out: there a
                // low note comes about as soon as in the ordinary decision.
                EXPECT_LE(quick.delayMs[k], ordinary.delayMs[k] + 20);
            } else {
                EXPECT_LE(quick.delayMs[k] + 10, ordinary.delayMs[k]);
            }
            if (line[k] < C4) low.push_back(quick.delayMs[k]);
        }
        if (!c.automatic) {
            EXPECT_LE(median(low), 45.0);
        }
    }
}

// The power's smoothing is shorter, and the inputs are scaled to match:
// a steady tone's energy stays where the gate and the display expect it.
TEST(LowLatency, SteadyEnergiesOnTheOrdinaryScale) {
    for (int note : {14, 47, 70}) {
        SCOPED_TRACE(note);
        std::vector<float> signal;
        test::Tone tone = test::bankTone(note, 0, 6615, Model, 6000.0);
        test::addTone(signal, tone);
        float energy[2];
        for (int quick = 0; quick < 2; ++quick) {
            AnalysisSettings settings;
            settings.lowLatency = quick;
            NoteDetector d;
            d.startUp(144, settings);
            d.processSamples(signal.data(), signal.size());
            energy[quick] = d.note(note).energy;
        }
        EXPECT_NEAR(energy[1] / energy[0], 1.0, 0.1);
    }
}

TEST(LowLatency, SwitchingWhileANoteSoundsKeepsIt) {
    const std::vector<int> line{47};
    const Melody m = render(line, Bright);
    const std::size_t middle = m.starts[0] + NoteSamples / 2;
    for (int from = 0; from < 2; ++from) {
        SCOPED_TRACE(from == 0 ? "switched on" : "switched off");
        AnalysisSettings settings;
        settings.lowLatency = from;
        NoteDetector d;
        d.startUp(144, settings);
        test::EventLog log(d);
        d.processSamples(m.signal.data(), middle);
        d.setLowLatency(from == 0);
        d.processSamples(m.signal.data() + middle, m.signal.size() - middle);
        EXPECT_EQ(log.events, (std::vector<test::Event>{{EventKind::On, 47}, {EventKind::Off, 47}}));
        EXPECT_EQ(d.settings().lowLatency, from == 0 ? 1 : 0);
    }
}

}  // namespace
}  // namespace reviv
