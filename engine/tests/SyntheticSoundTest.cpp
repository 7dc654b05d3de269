// Generated tones through the whole engine at the default sensitivity and gate.
#include <gtest/gtest.h>

#include <vector>

#include "EventLog.h"
#include "engine/NoteDetector.h"
#include "testsupport/Tones.h"

namespace reviv {
namespace {

using test::Event;
using test::EventKind;
using test::EventLog;

// The tone's start and end are both sample indices into one signal, and the tone lasts from
// ToneStart up to but not including ToneEnd.
constexpr std::size_t ToneStart = 1100;             // ten decision steps of silence first
constexpr std::size_t ToneEnd = ToneStart + 11025;  // one second of tone
constexpr std::size_t SignalEnd = ToneEnd + 5512;   // half a second to fade out

// Keeps only the On and Off events, in their order, so the tests compare note switching alone and
// ignore any other event kinds the log records.
std::vector<Event> notesOf(const std::vector<Event>& events) {
    std::vector<Event> notes;
    for (const Event& e : events) {
        if (e.kind == EventKind::On || e.kind == EventKind::Off) notes.push_back(e);
    }
    return notes;
}

TEST(SyntheticSound, PureSineWithoutOctaveIsSuppressedByDefaultModel) {
    for (int note : {20, 35, 47, 60}) {
        for (double amplitude : {4000.0, 8000.0, 16000.0}) {
            // A fresh detector and log for each case, so no filter state or event carries over
            // from the previous note or amplitude.
            NoteDetector d;
            d.startUp(100, AnalysisSettings{});
            EventLog log(d);
            std::vector<float> signal;
            test::addTone(signal, test::bankTone(note, ToneStart, ToneEnd, test::PureSine, amplitude));
            signal.resize(SignalEnd, 0.0f);
            d.processSamples(signal.data(), signal.size());
            // The filter did respond to the tone, so the empty log shows that the decision
            // suppressed the note, not that the tone went unheard.
            EXPECT_GT(d.note(note).amplitude, 0.0f);
            EXPECT_TRUE(log.events.empty()) << note << " at " << amplitude;
        }
    }
}

// With the flat model a 440 Hz sine sounds note 47: on at the third of three
// qualifying steps in a row, off at the third step without.
TEST(SyntheticSound, FlatModelSineSwitchesNote47OnAndOff) {
    for (double amplitude : {4000.0, 8000.0, 16000.0}) {
        NoteDetector d;
        AnalysisSettings s;
        // Only the fundamental carries weight in this model, so a lone sine is not cut down for
        // lacking harmonics.
        s.harmonicScale = {1000, 0, 0, 0};
        d.startUp(100, s);
        EventLog log(d);
        std::vector<float> signal;
        test::addTone(signal, test::bankTone(47, ToneStart, ToneEnd, test::PureSine, amplitude));
        signal.resize(SignalEnd, 0.0f);

        std::string peaks;
        std::string on;
        for (std::size_t t = 0; t < signal.size(); t += DecisionPeriod) {
            // One decision period is fed per call so that the note's flags can be read after every
            // decision.
            d.processSamples(signal.data() + t, DecisionPeriod);
            peaks += d.note(47).peakNow ? '1' : '0';
            on += d.note(47).detectedOn ? '1' : '0';
        }
        EXPECT_EQ(notesOf(log.events), (std::vector<Event>{{EventKind::On, 47}, {EventKind::Off, 47}})) << amplitude;

        const std::size_t firstPeak = peaks.find('1');
        const std::size_t lastPeak = peaks.rfind('1');
        ASSERT_NE(firstPeak, std::string::npos);
        // Between the first and the last qualifying step, every step must qualify; a single gap
        // would show up as a '0' inside the run.
        EXPECT_EQ(peaks.substr(firstPeak, lastPeak - firstPeak + 1), std::string(lastPeak - firstPeak + 1, '1'))
            << "steady tone qualifies at every step: " << peaks;
        // Peaks at steps f, f+1 and f+2 switch the note on at step f+2. After the last peak L,
        // steps L+1 to L+3 have none, so it goes off at L+3 and the last '1' is at L+2.
        EXPECT_EQ(on.find('1'), firstPeak + 2) << on;
        EXPECT_EQ(on.rfind('1'), lastPeak + 2) << on;

        // Both changes are confirmed soon after the change in the sound.
        const double onMs = ((firstPeak + 3) * DecisionPeriod - ToneStart) * 1000.0 / EngineSampleRate;
        // Each time is measured from the sound's change to the end of the step that confirmed it.
        // For example, with 110-sample steps and firstPeak 12, the note is on at (15 * 110 - 1100)
        // * 1000 / 11025, about 49.9 ms.
        const double offMs = ((lastPeak + 4) * DecisionPeriod - ToneEnd) * 1000.0 / EngineSampleRate;
        EXPECT_GT(onMs, 20.0) << amplitude;
        EXPECT_LT(onMs, 60.0) << amplitude;
        EXPECT_GT(offMs, 20.0) << amplitude;
        EXPECT_LT(offMs, 120.0) << amplitude;  // a loud tone takes longer to fall below the gate
    }
}

// With the default harmonic model, a tone with model harmonics must give exactly one On and one
// Off, both for its fundamental, and nothing at the octaves or the twelfth above.
TEST(SyntheticSound, HarmonicToneYieldsOnlyItsFundamental) {
    // Loud tones high in the bank are left out: the top notes' own harmonics
    // lie outside the bank, so their double octave is only partly removed.
    struct Case {
        int note;
        double amplitude;
    };
    const Case cases[] = {{10, 6000}, {10, 12000}, {20, 6000}, {20, 12000}, {35, 6000},
                          {35, 12000}, {47, 6000}, {47, 12000}, {55, 6000}};
    for (const auto& [note, amplitude] : cases) {
        {
            NoteDetector d;
            d.startUp(100, AnalysisSettings{});
            EventLog log(d);
            std::vector<float> signal;
            test::addTone(signal, test::bankTone(note, ToneStart, ToneEnd, test::ModelHarmonics, amplitude));
            signal.resize(SignalEnd, 0.0f);
            d.processSamples(signal.data(), signal.size());
            EXPECT_EQ(notesOf(log.events), (std::vector<Event>{{EventKind::On, note}, {EventKind::Off, note}}))
                << note << " at " << amplitude;
        }
    }
}

TEST(SyntheticSound, MajorThirdChord) {
    struct Case {
        int lower;
        int upper;
    };
    const Case chords[] = {{35, 39}, {47, 51}, {24, 28}};
    for (const Case& c : chords) {
        // Each chord is run twice, first with polyphony and then with single voice.
        for (int singleVoice = 0; singleVoice <= 1; ++singleVoice) {
            NoteDetector d;
            AnalysisSettings s;
            s.singleVoice = singleVoice;
            d.startUp(100, s);
            EventLog log(d);
            std::vector<float> signal;
            test::addTone(signal, test::bankTone(c.lower, ToneStart, ToneEnd, test::ModelHarmonics, 5000));
            test::addTone(signal, test::bankTone(c.upper, ToneStart, ToneEnd, test::ModelHarmonics, 5000));
            signal.resize(SignalEnd, 0.0f);

            int mostAtOnce = 0;
            for (std::size_t t = 0; t < signal.size(); t += DecisionPeriod) {
                d.processSamples(signal.data() + t, DecisionPeriod);
                int sounding = 0;
                // detectedOn is 0 or 1, so the sum counts the notes that are on after this step.
                for (const NoteFilter& n : d.notes()) sounding += n.detectedOn;
                mostAtOnce = std::max(mostAtOnce, sounding);
                if (t + DecisionPeriod == ToneStart + 5512) {  // half way through the chord
                    for (int i = 0; i < NoteCount; ++i) {
                        // In single voice the lower note of the third is expected to win and the
                        // upper never sounds; in polyphony both should be on.
                        const bool expected = i == c.lower || (singleVoice == 0 && i == c.upper);
                        EXPECT_EQ(d.note(i).detectedOn, expected ? 1 : 0)
                            << c.lower << "+" << c.upper << " single " << singleVoice << " note " << i;
                    }
                }
            }
            // In single voice a new note switches the old one off within the same decision, so at
            // most one note is ever on after a step.
            EXPECT_EQ(mostAtOnce, singleVoice ? 1 : 2);
            for (const Event& e : notesOf(log.events)) {
                EXPECT_TRUE(e.value == c.lower || e.value == c.upper) << "stray note " << e.value;
            }
            // After the half-second fade every note must be off again, so no note is left hanging.
            for (const NoteFilter& n : d.notes()) EXPECT_EQ(n.detectedOn, 0);
        }
    }
}

}  // namespace
}  // namespace reviv
