// The automatic analysis hears as many voices as sound: a triad gives its
// three notes, a melody over a held chord gives both, and a single bright
// line gives only its own notes; in the ordinary and the low-latency decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "AutoPresetSettings.h"
#include "EventLog.h"
#include "engine/InputLevel.h"
#include "engine/NoteDetector.h"
#include "testsupport/Tones.h"

namespace reviv {
namespace {

using test::EventKind;

// A bright tone: a fundamental and falling harmonics, as a piano or a reed has.
const std::vector<double> Bright{1.0, 0.5, 0.33, 0.25, 0.2, 0.16, 0.14, 0.12};

struct Voice {
    int note;           // bank index (MIDI note - 22)
    double from, to;    // seconds
};

std::vector<float> render(const std::vector<Voice>& voices, double seconds) {
    std::vector<float> signal(test::samplesOf(seconds), 0.0f);
    for (const Voice& v : voices) {
        test::Tone tone = test::bankTone(v.note, test::samplesOf(v.from), test::samplesOf(v.to), Bright, 3000.0);
        tone.attackSeconds = 0.005;
        tone.decayPerSecond = 1.0;
        tone.fadeSamples = 55;
        tone.belowNyquistOnly = true;
        test::addTone(std::span<float>(signal), tone);
    }
    return signal;
}

// The notes that sounded for at least the auto preset's minimal duration
// (120 ms), as the converter would record the file (measured and levelled
// first): a first guess while the low notes' filters rise is not a note.
std::vector<int> heard(std::vector<float> signal, bool lowLatency) {
    LevelMeter meter;
    meter.add(signal.data(), signal.size());
    const float gain = meter.gain();
    for (float& v : signal) v *= gain;
    NoteDetector d;
    d.startUp(144, test::autoPresetSettings(lowLatency));
    d.recordLink().recording = 1;  // the clock counts the samples fed
    test::EventLog log(d);
    d.processSamples(signal.data(), signal.size());
    std::vector<int> notes;
    std::vector<uint32_t> since(NoteCount, 0);
    for (std::size_t k = 0; k < log.events.size(); ++k) {
        const test::Event& e = log.events[k];
        const auto i = static_cast<std::size_t>(e.value);
        if (e.kind == EventKind::On) since[i] = log.clocks[k];
        if (e.kind == EventKind::Off && log.clocks[k] - since[i] >= test::samplesOf(0.12)) notes.push_back(e.value);
    }
    return notes;
}

std::string text(std::vector<int> notes) {
    std::sort(notes.begin(), notes.end());
    std::string s;
    for (int n : notes) s += std::to_string(n) + " ";
    return s;
}

TEST(VoiceDecision, AsManyNotesAsVoicesSound) {
    struct Case {
        std::string what;
        std::vector<Voice> voices;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"a C major triad", {{38, 0.1, 1.1}, {42, 0.1, 1.1}, {45, 0.1, 1.1}}, 1.4},
        {"an E major triad below middle C", {{30, 0.1, 1.1}, {34, 0.1, 1.1}, {37, 0.1, 1.1}}, 1.4},
        {"two triads one after the other",
         {{38, 0.1, 0.8}, {42, 0.1, 0.8}, {45, 0.1, 0.8}, {36, 0.9, 1.6}, {41, 0.9, 1.6}, {45, 0.9, 1.6}}, 1.9},
        {"a melody over a held chord",
         {{26, 0.1, 2.3}, {30, 0.1, 2.3}, {33, 0.1, 2.3}, {47, 0.5, 0.9}, {51, 1.0, 1.4}, {53, 1.5, 1.9}}, 2.6},
        {"a single bright line", {{38, 0.1, 0.5}, {40, 0.6, 1.0}, {43, 1.1, 1.5}, {47, 1.6, 2.0}}, 2.3},
    };
    for (const Case& c : cases) {
        std::vector<int> notes;
        for (const Voice& v : c.voices) notes.push_back(v.note);
        const std::vector<float> signal = render(c.voices, c.seconds);
        EXPECT_EQ(text(heard(signal, false)), text(notes)) << c.what;
        // The low-latency decision may take a note's neighbour for a few
        // milliseconds before it settles: every voice is heard, and nothing
        // outside them but such a guess.
        const std::vector<int> quick = heard(signal, true);
        const std::set<int> quickSet(quick.begin(), quick.end());
        for (int n : notes) EXPECT_TRUE(quickSet.count(n) == 1) << c.what << ", low latency, note " << n;
        for (int n : quick) {
            const bool near = std::any_of(notes.begin(), notes.end(), [n](int v) { return std::abs(v - n) <= 1; });
            EXPECT_TRUE(near) << c.what << ", low latency, stray note " << n;
        }
    }
}

}  // namespace
}  // namespace reviv
