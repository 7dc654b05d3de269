// The tone generator: what a tone's samples are, and that rendering a long
// signal block by block gives the same samples as rendering it whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "testsupport/Melody.h"
#include "testsupport/Tones.h"

namespace reviv::test {
namespace {

TEST(Tones, NoteFrequencies) {
    EXPECT_DOUBLE_EQ(bankNoteFrequency(47), 440.0);
    EXPECT_NEAR(bankNoteFrequency(0), 29.14, 0.01);
    EXPECT_NEAR(bankNoteFrequency(59), 880.0, 1e-9);
    EXPECT_DOUBLE_EQ(midiNoteFrequency(69), 440.0);
    EXPECT_NEAR(midiNoteFrequency(69, 100), midiNoteFrequency(70), 1e-9);
    EXPECT_NEAR(midiNoteFrequency(57), 220.0, 1e-9);
}

// A quarter of the rate puts the fundamental's samples on 0, 1, 0, -1 of its
// cycle, so each shape's effect can be read off sample by sample.
TEST(Tones, ShapesOfATone) {
    constexpr int Rate = 11025;
    constexpr double Quarter = Rate / 4.0;
    constexpr std::array<double, 2> WithOctave{1.0, 0.5};
    struct Case {
        const char* name;
        Tone tone;
        std::vector<double> expected;  // samples 0..7
        double tolerance;
    };
    const auto tone = [&](auto change) {
        Tone t;
        t.frequency = Quarter;
        t.amplitude = 1000;
        t.from = 0;
        t.to = 8;
        change(t);
        return t;
    };
    const Case cases[] = {
        {"pure sine", tone([](Tone&) {}), {0, 1000, 0, -1000, 0, 1000, 0, -1000}, 1e-9},
        {"both phase forms", tone([](Tone& t) { t.phase = Phase::Seconds; }), {0, 1000, 0, -1000, 0, 1000, 0, -1000},
         1e-9},
        {"divisor", tone([](Tone& t) { t.divisor = 4; }), {0, 250, 0, -250, 0, 250, 0, -250}, 1e-9},
        // The octave lands on half the rate: sin(pi i), about 0 everywhere.
        {"octave at half the rate", tone([&](Tone& t) { t.partials = WithOctave; }),
         {0, 1000, 0, -1000, 0, 1000, 0, -1000}, 1e-9},
        {"fades over four samples", tone([](Tone& t) { t.fadeSamples = 4; }),
         {0, 250, 0, -750, 0, 750, 0, -250}, 1e-9},
        {"decay", tone([](Tone& t) { t.decayPerSecond = Rate; }),
         {0, 1000 * std::exp(-1.0), 0, -1000 * std::exp(-3.0), 0, 1000 * std::exp(-5.0), 0, -1000 * std::exp(-7.0)},
         1e-6},
        {"attack", tone([](Tone& t) { t.attackSeconds = 2.0 / Rate; }), {0, 500, 0, -1000, 0, 1000, 0, -1000}, 1e-9},
    };
    for (const Case& c : cases) {
        std::vector<float> signal;
        addTone(signal, c.tone, Rate);
        ASSERT_EQ(signal.size(), 8u) << c.name;
        for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(signal[i], c.expected[i], 1000 * c.tolerance + 1e-3) << c.name << " " << i;
    }

    // Partials at or above half the rate can be left out: at 0.3 of the rate
    // the octave lies above it.
    Tone t = tone([&](Tone& x) { x.frequency = 0.3 * Rate; x.partials = WithOctave; x.belowNyquistOnly = true; });
    std::vector<float> cut;
    addTone(cut, t, Rate);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(cut[i], 1000 * std::sin(2 * std::numbers::pi * 0.3 * static_cast<double>(i)), 1e-3) << i;
    }
}

TEST(Tones, ATonePlacedLaterAndAddedToAnotherSumsSampleBySample) {
    std::vector<float> both, first, second;
    addTone(both, bankTone(40, 100, 600, ModelHarmonics, 3000));
    addTone(both, bankTone(47, 300, 900));
    addTone(first, bankTone(40, 100, 600, ModelHarmonics, 3000));
    addTone(second, bankTone(47, 300, 900));
    ASSERT_EQ(both.size(), 900u);
    first.resize(900, 0.0f);
    for (size_t i = 0; i < 900; ++i) EXPECT_EQ(both[i], first[i] + second[i]) << i;
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(both[i], 0.0f) << i;
    // Sample 300 is the second tone's first: phase 0.
    EXPECT_EQ(second[300], 0.0f);
}

TEST(Melody, BlocksOfALongSignalHoldTheSamplesOfTheWhole) {
    const std::vector<MelodyNote> notes = randomMelody(12, 5);
    ASSERT_GT(notes.size(), 10u);
    constexpr int Rate = 22050;
    std::vector<double> whole(12 * Rate, 0.0);
    addMelody(whole, notes, Rate, 9000);
    for (size_t blockSize : {1000u, 4410u, 22050u}) {
        std::vector<double> block(blockSize);
        for (size_t origin = 0; origin < whole.size(); origin += blockSize) {
            std::fill(block.begin(), block.end(), 0.0);
            addMelody(block, notes, Rate, 9000, origin);
            const size_t n = std::min(blockSize, whole.size() - origin);
            ASSERT_TRUE(std::equal(block.begin(), block.begin() + static_cast<long>(n), whole.begin() + static_cast<long>(origin)))
                << "block of " << blockSize << " at " << origin;
        }
    }
}

TEST(Melody, NotesSoundAtTheirTimesAndLevels) {
    constexpr int Rate = 11025;
    const std::vector<int16_t> samples = renderMelody({{69, 100, 500}, {69, 700, 200, 0.5}}, 1000, Rate, 12000);
    ASSERT_EQ(samples.size(), 11025u);
    const auto peak = [&](int fromMs, int toMs) {
        int p = 0;
        for (size_t n = static_cast<size_t>(fromMs * Rate / 1000); n < static_cast<size_t>(toMs * Rate / 1000); ++n)
            p = std::max(p, std::abs(static_cast<int>(samples[n])));
        return p;
    };
    const int loud = peak(100, 600);
    EXPECT_EQ(peak(0, 100), 0);
    EXPECT_LE(loud, 12000);
    EXPECT_GT(loud, 6000);
    EXPECT_EQ(peak(600, 700), 0);
    EXPECT_NEAR(peak(700, 900), loud / 2, loud / 50);
    EXPECT_EQ(peak(900, 1000), 0);
    // 5 ms fades: the first sample of a note is silent, its fifth is quiet.
    EXPECT_EQ(samples[1102], 0);
    EXPECT_LT(std::abs(static_cast<int>(samples[1106])), 12000 / 10);
}

TEST(Melody, ToneSequenceFollowsItsFrequenciesWithFades) {
    const std::vector<int16_t> samples = toneSequence({441.0, 1102.5}, 0.5, 44100, 10000, 1);
    ASSERT_EQ(samples.size(), 44100u);
    // Cycles of 100 and 40 samples: after the 441-sample fade, a quarter
    // cycle past a whole one is the peak.
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[525], 10000);
    EXPECT_EQ(samples[22050], 0);
    EXPECT_EQ(samples[22050 + 490], 10000);
    EXPECT_LE(std::abs(samples[22049]), 10000 / 441 + 1);
    EXPECT_LE(std::abs(samples.back()), 10000 / 441 + 1);
}

}  // namespace
}  // namespace reviv::test
