// Filter coefficients, input scaling, equalizer, speaker frequencies and note
// messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/NoteDetector.h"

namespace reviv {
namespace {

// Within half a unit of the sixth significant digit.
void expectSixDigits(double actual, double expected, const char* what) {
    // The tolerance is relative: for 0.972863 it is about ±4.9e-6.
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 5e-6) << what;
}

TEST(FilterCoefficients, Note47CheckValuesAtDefaultTuning) {
    // Note 47 is the 440 Hz note at tune 200, per the frequency test below.
    NoteDetector d;
    d.computeCoefficients(0.017, 200);
    d.scaleInputs(500, 100);
    const NoteFilter& n = d.note(47);
    struct Check {
        const char* what;
        float actual;
        double expected;
    };
    const Check checks[] = {
        {"blockTable[9].re", n.blockTable[9].re, 0.972863},
        {"blockTable[9].im", n.blockTable[9].im, 0.249198},
        {"blockTable[0].re", n.blockTable[0].re, -0.840741},
        {"blockTable[0].im", n.blockTable[0].im, 0.618185},
        {"stateCoef00", n.stateCoef00, -0.891031},
        {"stateCoef01", n.stateCoef01, 0.356919},
        {"stateCoef10", n.stateCoef10, -0.356816},
        {"stateCoef11", n.stateCoef11, -0.869920},
        {"rawInputCoef00", n.rawInputCoef00, -0.00716885},
        {"rawInputCoef01", n.rawInputCoef01, 0.00383972},
        {"rawInputCoef10", n.rawInputCoef10, -0.00396045},
        {"rawInputCoef11", n.rawInputCoef11, -0.00710152},
        {"inputScale", d.inputScale(), 0.00188092},
    };
    for (const Check& c : checks) expectSixDigits(c.actual, c.expected, c.what);
    EXPECT_EQ(d.settings().bandwidth, 0.017);
    // Scaled input coefficients are the raw ones times the common input scale, bit for bit.
    EXPECT_EQ(n.inputCoef00, d.inputScale() * n.rawInputCoef00);
    EXPECT_EQ(n.inputCoef11, d.inputScale() * n.rawInputCoef11);
}

TEST(FilterCoefficients, BlockTableEndsAtOneAndStepsByOneSampleTurn) {
    const double betas[] = {0.0762, 0.017, 0.00379};
    const int tunes[] = {0, 200, 333, 400};
    NoteDetector d;
    for (double beta : betas) {
        for (int tune : tunes) {
            d.computeCoefficients(beta, tune);
            for (int i = 0; i < NoteCount; ++i) {
                const NoteFilter& n = d.note(i);
                // blockTable[k] is the one-sample step raised to the power 10 − k. For note 47,
                // entry 0 has angle 10 × 0.25076 ≈ 2.5074 and magnitude exp(10 × 0.017 × 0.25076)
                // ≈ 1.0436, which matches the check values above.
                EXPECT_EQ(n.blockTable[10].re, 1.0f);
                EXPECT_EQ(n.blockTable[10].im, 0.0f);
                // (tune − 200) · 0.005 is a shift in note steps: 400 gives +1 and 0 gives −1. At
                // note 47 and tune 200 the exponent is 0, so w is the second constant, and with β
                // 0.017 the magnitude is exp(β·w) ≈ 1.00427.
                const double w = std::exp((i - 47 + (tune - 200) * 0.005) * 0.057762265046662) *
                                 0.2507575088579614;
                const double grow = std::exp(beta * w);
                EXPECT_FLOAT_EQ(n.blockTable[9].re, static_cast<float>(grow * std::cos(w)));
                EXPECT_FLOAT_EQ(n.blockTable[9].im, static_cast<float>(grow * std::sin(w)));
            }
        }
    }
}

// Tune position 0 and 400 move every filter by exactly one semitone.
TEST(FilterCoefficients, ExtremeTunePositionsShiftBySemitone) {
    NoteDetector centre, up, down;
    centre.computeCoefficients(0.017, 200);
    up.computeCoefficients(0.017, 400);
    down.computeCoefficients(0.017, 0);
    for (int i = 0; i + 1 < NoteCount; ++i) {
        // Bitwise equality shows the coefficients depend on note and tune only through their sum.
        EXPECT_EQ(0, std::memcmp(&up.note(i).blockTable, &centre.note(i + 1).blockTable,
                                 sizeof(NoteFilter::blockTable)))
            << i;
        EXPECT_EQ(up.note(i).stateCoef00, centre.note(i + 1).stateCoef00) << i;
        EXPECT_EQ(up.note(i).rawInputCoef10, centre.note(i + 1).rawInputCoef10) << i;
        EXPECT_EQ(down.note(i + 1).stateCoef11, centre.note(i).stateCoef11) << i;
        EXPECT_EQ(down.note(i + 1).rawInputCoef01, centre.note(i).rawInputCoef01) << i;
    }
}

// The tune slider recomputes the filters and their input scaling, and only
// on a change: a semitone up, every note filters as its upper neighbour did.
TEST(TuneSlider, ShiftsEveryFilterOnChangeOnly) {
    struct Case {
        int pos;
        int neighbour;  // the note whose filter each note takes over
    };
    // With +1 and −1 neighbours, the loop below skips both end notes, whose neighbour would fall
    // outside the bank.
    const Case cases[] = {{400, 1}, {0, -1}};
    NoteDetector centre;
    centre.startUp(100, AnalysisSettings{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        NoteDetector d;
        d.startUp(100, AnalysisSettings{});
        // 200 is the start-up tune position, so this is no change.
        EXPECT_FALSE(d.setTunePosition(200));
        EXPECT_TRUE(d.setTunePosition(c.pos));
        EXPECT_FALSE(d.setTunePosition(c.pos));
        EXPECT_EQ(d.settings().tunePos, c.pos);
        for (int i = 1; i + 1 < NoteCount; ++i) {
            const NoteFilter& n = d.note(i);
            const NoteFilter& m = centre.note(i + c.neighbour);
            EXPECT_EQ(0, std::memcmp(&n.blockTable, &m.blockTable, sizeof(NoteFilter::blockTable))) << i;
            EXPECT_EQ(n.stateCoef01, m.stateCoef01) << i;
            EXPECT_EQ(n.inputCoef00, m.inputCoef00) << i;
            EXPECT_EQ(n.inputCoef11, m.inputCoef11) << i;
        }
    }
}

TEST(NoteFrequency, BankRangeAndConcertPitch) {
    struct Case {
        int note;
        double shift;
        double hz;
        double tolerance;
    };
    const Case cases[] = {
        {47, 0, 440.0, 1e-9}, {0, 0, 29.14, 0.005}, {87, 0, 4434.9, 0.05},
        {35, 0, 220.0, 1e-9}, {47, 12, 880.0, 1e-9}, {0, 5, 38.89, 0.005},
    };
    for (const Case& c : cases) {
        // Note 47 is 440 Hz, note 35 an octave lower, and a shift of 12 doubles the frequency, so
        // the shift is in semitones. Note 0 is 440 · 2^(−47/12) ≈ 29.14.
        EXPECT_NEAR(NoteDetector::noteFrequency(c.note, c.shift), c.hz, c.tolerance) << c.note << " " << c.shift;
    }
}

TEST(InputScaling, SensitivityGainAndDisplayHeight) {
    struct Case {
        int sensitivityPosition;
        int height;
        double gainOverDefault;
    };
    // The gain is 2^(9·(500 − position)/500): position 0 gives 2⁹ = 512 and 250 gives 2^4.5 ≈
    // 22.63. It also grows in proportion to the display height.
    const Case cases[] = {
        {500, 100, 1.0}, {0, 100, 512.0}, {1000, 100, 1.0 / 512}, {500, 200, 2.0}, {250, 100, 22.627417},
    };
    NoteDetector reference;
    reference.computeCoefficients(0.017, 200);
    reference.scaleInputs(500, 100);
    for (const Case& c : cases) {
        NoteDetector d;
        d.computeCoefficients(0.017, 200);
        // scaleInputs takes the stored value, which is 1000 minus the slider position.
        d.scaleInputs(1000 - c.sensitivityPosition, c.height);
        EXPECT_NEAR(d.inputScale() / reference.inputScale(), c.gainOverDefault, c.gainOverDefault * 1e-6)
            << c.sensitivityPosition << " " << c.height;
        for (int i = 0; i < NoteCount; ++i) {
            EXPECT_EQ(d.note(i).inputCoef01, d.inputScale() * d.note(i).rawInputCoef01);
            EXPECT_EQ(d.note(i).inputCoef10, d.inputScale() * d.note(i).rawInputCoef10);
        }
    }
}

TEST(SensitivitySlider, StoresInvertedPositionAndActsOnlyOnChange) {
    NoteDetector d;
    d.startUp(100, AnalysisSettings{});
    const float defaultScale = d.inputScale();
    EXPECT_FALSE(d.setSensitivityPosition(500));
    EXPECT_TRUE(d.setSensitivityPosition(0));
    EXPECT_EQ(d.settings().sensitivityValue, 1000);
    EXPECT_NEAR(d.inputScale() / defaultScale, 512.0, 512 * 1e-6);
}

TEST(Equalizer, GainOfPosition) {
    struct Case {
        int pos;
        double gain;
        double tolerance;
    };
    // The gain is 2^(0.003·(pos − 500)): 0 gives 2^−1.5 ≈ 0.3536, 970 gives 2^1.41 ≈ 2.657, and
    // 2000 gives 2^4.5 ≈ 22.63.
    const Case cases[] = {{0, 0.3536, 5e-5}, {500, 1.0, 0}, {970, 2.657, 5e-4}, {2000, 22.63, 5e-3}};
    NoteDetector d;
    for (const Case& c : cases) {
        EXPECT_NEAR(NoteDetector::equalizerGainFor(c.pos), c.gain, c.tolerance) << c.pos;
        d.setEqualizer(12, c.pos);
        const NoteFilter& n = d.note(12);
        // Positions above 1000, such as 2000, are stored unchanged.
        EXPECT_EQ(n.equalizerPos, c.pos);
        EXPECT_EQ(n.equalizerGain, static_cast<float>(NoteDetector::equalizerGainFor(c.pos)));
        EXPECT_EQ(n.equalizerGainSq, n.equalizerGain * n.equalizerGain);
    }
    // Returning to 500 yields exactly 1.0 for both the gain and its square.
    d.setEqualizer(3, 500);
    EXPECT_EQ(d.note(3).equalizerGain, 1.0f);
    EXPECT_EQ(d.note(3).equalizerGainSq, 1.0f);
}

}  // namespace
}  // namespace reviv
