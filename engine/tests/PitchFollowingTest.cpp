// Pitch following: a sounding note reports where its tone lies between the
// semitones at every decision step, ordinary or quick, within a few cents,
// for tones with harmonics and pure ones (automatic analysis), low and high, with the tune
// setting counted; the notes themselves are those without it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EventLog.h"
#include "engine/NoteDetector.h"
#include "testsupport/Tones.h"

namespace reviv {
namespace {

const std::vector<double> Model{1.0, 0.956, 0.556, 0.222};

struct Report {
    int note;
    float cents;
    uint32_t clock;
};

class PitchLog final : public test::EventLog {
public:
    using EventLog::EventLog;
    void notePitch(const NoteEvent& e) override { reports.push_back({e.note, e.cents, e.clock}); }
    std::vector<Report> reports;
};

// One tone of bank note `note`, `cents` off, from 100 ms for 1 s.
std::vector<float> detunedTone(int note, double cents, const std::vector<double>& partials) {
    std::vector<float> signal;
    test::Tone tone = test::bankTone(note, 1102, 1102 + 11025, partials, 6000.0);
    tone.frequency = test::bankNoteFrequency(note) * std::exp2(cents / 1200);
    tone.fadeSamples = 55;
    tone.belowNyquistOnly = true;
    addTone(signal, tone);
    signal.resize(signal.size() + 2205, 0.0f);
    return signal;
}

TEST(PitchFollowing, SoundingNotesReportTheirDetuningAtEveryStep) {
    struct Case {
        int note;
        double cents;
        bool harmonics;
        bool quick;
        int tunePos = 200;
        // cents; the lowest filters' power ripples with the low-latency 4 ms smoothing
        double tolerance = 5;
    };
    const Case cases[] = {
        {23, 30, true, false},  {23, -25, true, true, 200, 8},  {38, 30, true, false}, {38, 30, true, true},
        {47, -30, true, false}, {47, 15, false, false}, {59, 40, true, true},  {71, -20, false, false},
        {47, 30, true, false, 260},  // the filters tuned 30 cents up: the bend is still the tone's +30
        {47, 0, true, true, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("note " + std::to_string(c.note) + ", " + std::to_string(c.cents) + " cents" +
                     (c.quick ? ", low latency" : "") + ", tune " + std::to_string(c.tunePos));
        NoteDetector detector;
        AnalysisSettings settings;
        settings.output.pitchBend = 1;
        settings.lowLatency = c.quick ? 1 : 0;
        settings.tunePos = c.tunePos;
        settings.automatic = c.harmonics ? 0 : 1;  // the harmonic model takes no pure tone for a note
        detector.startUp(100, settings);
        PitchLog log(detector);
        const std::vector<float> signal = detunedTone(c.note, c.cents, c.harmonics ? Model : std::vector<double>{1.0});
        detector.processSamples(signal.data(), signal.size());

        ASSERT_EQ(log.events.size(), 2u);
        EXPECT_EQ(log.events[0], (test::Event{test::EventKind::On, c.note}));
        const uint32_t step = c.quick ? 22 : 110;
        int settled = 0;
        for (size_t k = 0; k < log.reports.size(); ++k) {
            const Report& r = log.reports[k];
            EXPECT_EQ(r.note, c.note);
            if (k > 0) {
                // The automatic analysis holds its reports for 20 ms while its
                // filters settle on the tone's tuning.
                const uint32_t gap = r.clock - log.reports[k - 1].clock;
                if (c.harmonics) {
                    EXPECT_EQ(gap, step);
                } else {
                    EXPECT_LE(gap, step + 2 * 110);
                }
            }
            // From 300 ms into the tone (the lowest filters take that long to
            // settle) until it fades.
            if (r.clock < 1102 + 3308 || r.clock > 1102 + 11025) continue;
            ++settled;
            EXPECT_NEAR(r.cents, c.cents, c.tolerance) << "at sample " << r.clock;
        }
        EXPECT_GE(settled, static_cast<int>(7000 / step));
    }
}

// The option only reads the analysis: a melody of detuned tones gives the
// same notes at the same steps with it as without, and nothing is reported
// while it is off.
TEST(PitchFollowing, LeavesTheNotesAsTheyWere) {
    std::vector<float> signal;
    const int notes[] = {30, 42, 45, 49, 61, 54};
    const double cents[] = {30, -35, 20, 45, -10, 0};
    size_t at = 600;
    for (size_t k = 0; k < std::size(notes); ++k) {
        test::Tone tone = test::bankTone(notes[k], at, at + 3300, Model, 6000.0);
        tone.frequency = test::bankNoteFrequency(notes[k]) * std::exp2(cents[k] / 1200);
        tone.fadeSamples = 55;
        addTone(signal, tone);
        at += 3300 + 700;
    }
    signal.resize(at + 2000, 0.0f);
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "low latency" : "ordinary");
        std::vector<std::vector<test::Event>> runs;
        std::vector<std::vector<uint32_t>> clocks;
        std::vector<size_t> reportCounts;
        for (const int bend : {0, 1}) {
            NoteDetector detector;
            AnalysisSettings settings;
            settings.lowLatency = quick ? 1 : 0;
            settings.output.pitchBend = bend;
            detector.startUp(100, settings);
            PitchLog log(detector);
            detector.recordLink().recording = 1;
            detector.processSamples(signal.data(), signal.size());
            runs.push_back(log.events);
            clocks.push_back(log.clocks);
            reportCounts.push_back(log.reports.size());
        }
        EXPECT_EQ(runs[0], runs[1]);
        EXPECT_EQ(clocks[0], clocks[1]);
        EXPECT_GE(runs[0].size(), 2 * std::size(notes));
        EXPECT_EQ(reportCounts[0], 0u);
        EXPECT_GT(reportCounts[1], 0u);
    }
}

}  // namespace
}  // namespace reviv
