// The automatic analysis's tuning: the filters move onto a performance's
// own tuning, vibrato and the ends of the semitone's circle included.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "EventLog.h"
#include "engine/NoteDetector.h"
#include "engine/TuningFollower.h"
#include "testsupport/Tones.h"

namespace reviv {
namespace {

using test::EventKind;

TEST(TuningFollower, MovesOnlyWhenEnoughReadingsAgree) {
    struct Case {
        const char* name;
        std::vector<double> readings;  // repeated 60 times
        std::optional<double> move;
    };
    const Case cases[] = {
        {"a third of a semitone sharp", {0.33}, 0.33},
        {"flat, with vibrato around it", {-0.3, -0.1, -0.2, -0.25, -0.15}, -0.2},
        {"on both sides of the semitone's boundary", {0.45, -0.45}, 0.5},
        {"in tune", {0.03, -0.02}, std::nullopt},
        {"no agreement", {-0.4, -0.2, 0.0, 0.2, 0.4}, std::nullopt},
    };
    for (const Case& c : cases) {
        TuningFollower f;
        for (int i = 0; i < 60; ++i) {
            f.step();
            for (double r : c.readings) f.add(r);
        }
        const std::optional<double> move = f.takeMove();
        ASSERT_EQ(move.has_value(), c.move.has_value()) << c.name;
        if (move) {
            EXPECT_NEAR(std::remainder(*move - *c.move, 1.0), 0.0, 0.01) << c.name;
        }
    }

    // Too few readings move nothing, however much they agree.
    TuningFollower few;
    for (int i = 0; i < 10; ++i) few.add(0.3);
    EXPECT_FALSE(few.takeMove());

    // What was taken is not taken again: the readings are turned with it.
    TuningFollower f;
    for (int i = 0; i < 60; ++i) f.add(0.3);
    ASSERT_TRUE(f.takeMove());
    EXPECT_FALSE(f.takeMove());
    for (int i = 0; i < 60; ++i) f.add(0.0);  // read against the moved filters
    EXPECT_FALSE(f.takeMove());
}

// A sung line: a voice-like tone (strong second harmonic) `cents` off equal
// temperament, with a vibrato of +-`vibrato` cents at 5.5 Hz.
std::vector<float> sungLine(const std::vector<int>& notes, double cents, double vibrato) {
    const std::vector<double> partials{0.6, 1.0, 0.5, 0.3, 0.2};
    constexpr std::size_t NoteSamples = 5512;  // 500 ms
    constexpr std::size_t GapSamples = 551;
    std::vector<float> signal(1100, 0.0f);
    for (int note : notes) {
        double phase = 0;
        for (std::size_t i = 0; i < NoteSamples; ++i) {
            const double t = static_cast<double>(i) / test::EngineRate;
            const double c = cents + vibrato * std::sin(2 * std::numbers::pi * 5.5 * t);
            phase += 2 * std::numbers::pi * test::bankNoteFrequency(note) * std::exp2(c / 1200) / test::EngineRate;
            double v = 0;
            for (std::size_t k = 0; k < partials.size(); ++k) v += partials[k] * std::sin(phase * (k + 1));
            const double fade = std::min({1.0, i / 110.0, (NoteSamples - i) / 110.0});
            signal.push_back(static_cast<float>(6000 * fade * v));
        }
        signal.resize(signal.size() + GapSamples, 0.0f);
    }
    signal.resize(signal.size() + 2200, 0.0f);
    return signal;
}

std::string text(const std::vector<int>& notes) {
    std::string s;
    for (int n : notes) s += std::to_string(n) + " ";
    return s;
}

TEST(AutomaticTuning, TheFiltersFollowTheSingersTuning) {
    const std::vector<int> line{38, 40, 42, 43, 45, 43, 42, 40, 38, 45, 50, 45};
    struct Case {
        double cents;
        double vibrato;
        int lowShift;  // tune positions (half cents) the filters end within
        int highShift;
    };
    const Case cases[] = {{35, 0, 50, 90}, {-35, 25, -90, -50}, {0, 30, -16, 16}, {40, 15, 60, 100}};
    for (const Case& c : cases) {
        AnalysisSettings settings;
        settings.automatic = 1;
        settings.singleVoice = 1;
        settings.selectivityPos = 700;  // narrow filters, which a detuned line falls between
        settings.bandwidth = bandwidthForSelectivity(700);
        NoteDetector d;
        d.startUp(144, settings);
        test::EventLog log(d);
        const std::vector<float> signal = sungLine(line, c.cents, c.vibrato);
        d.processSamples(signal.data(), signal.size());
        std::vector<int> on;
        for (const test::Event& e : log.events)
            if (e.kind == EventKind::On) on.push_back(e.value);
        // Until the first move the first note may waver to its neighbour
        // (a tone 40 cents sharp with vibrato is nearer it at times); from
        // the second note on the line is exact.
        const std::string rest = text(std::vector<int>(line.begin() + 1, line.end()));
        const std::string found = text(on);
        ASSERT_GE(found.size(), rest.size());
        EXPECT_EQ(found.substr(found.size() - rest.size()), rest) << c.cents << " cents, vibrato " << c.vibrato;
        EXPECT_LE(on.size(), line.size() + 4) << c.cents << " cents, vibrato " << c.vibrato;
        for (std::size_t k = 0; k + line.size() - 1 < on.size(); ++k) {
            EXPECT_LE(std::abs(on[k] - line[0]), 1) << "the first note's neighbours only";
        }
        EXPECT_GE(d.automaticTuneShift(), c.lowShift) << c.cents << " cents, vibrato " << c.vibrato;
        EXPECT_LE(d.automaticTuneShift(), c.highShift) << c.cents << " cents, vibrato " << c.vibrato;
        EXPECT_EQ(d.settings().tunePos, 200) << "the tune setting is the user's";

        // The next file starts from the standard tuning.
        d.restartCycle();
        EXPECT_EQ(d.automaticTuneShift(), 0);
    }
}

TEST(AutomaticTuning, TheSpecifiedAnalysisNeverMovesItsFilters) {
    AnalysisSettings settings;
    settings.singleVoice = 1;
    NoteDetector d;
    d.startUp(144, settings);
    const std::vector<float> signal = sungLine({38, 40, 42, 43}, 35, 0);
    d.processSamples(signal.data(), signal.size());
    EXPECT_EQ(d.automaticTuneShift(), 0);
}

}  // namespace
}  // namespace reviv
