// Initial contents, start-up order, sharpness, gate, harmonic model and the
// auto-tune reference.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/NoteDetector.h"

namespace reviv {
namespace {

TEST(InitialContents, HoldUntilStartUp) {
    // Later tests rely on these values held before startUp. For example, the start-up auto-tune
    // reference uses the 0.7 leak rather than the leak startUp computes.
    NoteDetector d;
    EXPECT_EQ(d.settings().bandwidth, 0.017);
    EXPECT_EQ(d.settings().sensitivityValue, 500);
    EXPECT_EQ(d.settings().harmonicScale, (std::array<int32_t, 4>{900, 860, 500, 200}));
    EXPECT_EQ(d.spectrumHeight(), 100);
    EXPECT_EQ(d.neighbourLeak(), 0.7f);
    EXPECT_EQ(d.sharpnessLeak(), 0.7f);
    EXPECT_EQ(d.peakFactor(), 0.8f);
    // 110 samples per decision is 11 blocks of 10, which matches the 110-sample buffers the
    // concurrency test feeds.
    EXPECT_EQ(d.blockCountdown(), 11);
    EXPECT_EQ(d.decisionCountdown(), 110);
    EXPECT_EQ(d.currentVoice(), 0);
    for (const NoteFilter& n : d.notes()) EXPECT_EQ(n.detectedOn, 0);
}

TEST(InitialContents, FixedConstants) {
    EXPECT_NEAR(NoteDetector::powerDecay, 0.9050426, 1e-7);
    EXPECT_NEAR(NoteDetector::tuneSmoothing, 0.9513373, 1e-7);
    // The gain is the sum of the one-pole smoother's weights: 1 / (1 − 0.9513373) = 20.5496.
    EXPECT_NEAR(NoteDetector::tuneSmoothingGain, 20.5496, 1e-4);
}

// The profile load resets the auto-tune sums before the sharpness is
// computed, so they use the neighbour leak of that moment (0.7 at start-up).
TEST(StartUp, AutoTuneReferenceUsesLeakBeforeSharpness) {
    NoteDetector d;
    AnalysisSettings s;
    s.autoTune = 1;
    d.startUp(120, s);
    const float h2 = 120.0f * 120.0f;
    // With height 120, h2 is 14400, so mid is about 14400 × 20.55 ≈ 295,900 and low is 14400 ×
    // 0.49 × 20.55 ≈ 145,000.
    EXPECT_EQ(d.autoTuneMid(), h2 * NoteDetector::tuneSmoothingGain);
    EXPECT_EQ(d.autoTuneLow(), h2 * (0.7f * 0.7f) * NoteDetector::tuneSmoothingGain);
    EXPECT_EQ(d.autoTuneHigh(), d.autoTuneLow());
    // The default selectivity and sharpness end with a leak of 0.2749, so the sums above kept the
    // earlier 0.7.
    EXPECT_NEAR(d.neighbourLeak(), 0.2749, 5e-5);

    d.setAutoTune(true);  // toggling uses the current leak
    const float leak = d.neighbourLeak();
    // 0.2749² ≈ 0.0756, so low drops to about 22,360.
    EXPECT_EQ(d.autoTuneLow(), h2 * (leak * leak) * NoteDetector::tuneSmoothingGain);
}

TEST(StartUp, DerivesEveryValueFromTheSettings) {
    AnalysisSettings s;
    s.tunePos = 230;
    s.sensitivityValue = 600;
    s.selectivityPos = 300;
    s.bandwidth = bandwidthForSelectivity(300);
    s.gatePos = 900;
    s.sharpnessPos = 200;
    s.output.transpose = 2;
    s.output.channel = 4;
    s.output.volume = 90;
    s.harmonicScale = {1000, 500, 0, 0};
    std::array<int32_t, NoteCount> eq;
    for (int i = 0; i < NoteCount; ++i) eq[static_cast<std::size_t>(i)] = 10 * i;
    NoteDetector d;
    d.startUp(150, s, eq);

    // A second detector is built from the low-level calls in the order height, coefficients, input
    // scaling, and bit equality is required. startUp must therefore produce the same values.
    NoteDetector expected;
    expected.setSpectrumHeight(150);
    expected.computeCoefficients(s.bandwidth, 230);
    // scaleInputs takes the stored sensitivity value (600), not a slider position.
    expected.scaleInputs(600, 150);
    for (int i = 0; i < NoteCount; ++i) {
        const NoteFilter& a = d.note(i);
        const NoteFilter& b = expected.note(i);
        EXPECT_EQ(a.inputCoef00, b.inputCoef00) << i;
        EXPECT_EQ(a.stateCoef11, b.stateCoef11) << i;
        EXPECT_EQ(a.equalizerGain, static_cast<float>(NoteDetector::equalizerGainFor(10 * i))) << i;
    }
    // Gate pixels are height × (1000 − gatePos) / 1000: 150 × 100 / 1000 = 15.
    EXPECT_EQ(d.gatePixels(), 15);
    // The floor is 1 − scale[1]/scale[0] = 1 − 500/1000 = 0.5.
    EXPECT_EQ(d.harmonicFloor(1), 0.5f);
    // Bandwidth is 0.017 · exp(0.003 · (500 − position)), so position 300 gives exp(0.6).
    EXPECT_NEAR(d.settings().bandwidth, 0.017 * std::exp(0.6), 1e-15);
    EXPECT_NE(d.peakFactor(), 0.8f);
}

TEST(Selectivity, BandwidthRangeAndChangeOnly) {
    EXPECT_NEAR(bandwidthForSelectivity(0), 0.0762, 5e-5);
    EXPECT_EQ(bandwidthForSelectivity(500), 0.017);
    EXPECT_NEAR(bandwidthForSelectivity(1000), 0.00379, 5e-6);

    NoteDetector d;
    d.startUp(100, AnalysisSettings{});
    // Selectivity setters return true only when the position changes; 500 is already the default.
    EXPECT_FALSE(d.setSelectivityPosition(500));
    EXPECT_TRUE(d.setSelectivityPosition(1000));
    EXPECT_EQ(d.settings().bandwidth, bandwidthForSelectivity(1000));
    NoteDetector expected;
    // 200 and 500 are the default tune position and sensitivity value, so only the bandwidth
    // differs from start-up.
    expected.computeCoefficients(bandwidthForSelectivity(1000), 200);
    expected.scaleInputs(500, 100);
    EXPECT_EQ(d.note(47).inputCoef00, expected.note(47).inputCoef00);
    EXPECT_GT(d.neighbourLeak(), 0.05f);
    EXPECT_LT(d.neighbourLeak(), 0.07f);  // narrower filters leak less into the neighbour
}

TEST(Sharpness, LeakAndPeakFactor) {
    struct Case {
        int selectivity;
        int sharpness;
        double leak;
        double sharpnessLeak;
        double peakFactor;
    };
    // L works out to about 0.27488, the neighbour leak at the default bandwidth.
    const double L = 1 / std::sqrt(std::pow(0.0594630943593 / 0.017, 2) + 1);
    const Case cases[] = {
        {500, 500, 0.2749, (1 + L) / 2, 0.8127},
        {500, 1000, 0.2749, L, 2 * L * L},
        {500, 0, 0.2749, 1.0, 2.0},
    };
    for (const Case& c : cases) {
        NoteDetector d;
        AnalysisSettings s;
        s.sharpnessPos = c.sharpness;
        d.startUp(100, s);
        EXPECT_NEAR(d.neighbourLeak(), c.leak, 5e-5) << c.sharpness;
        EXPECT_NEAR(d.sharpnessLeak(), c.sharpnessLeak, 1e-6) << c.sharpness;
        EXPECT_NEAR(d.peakFactor(), c.peakFactor, 5e-5) << c.sharpness;
    }
    NoteDetector d;
    d.startUp(100, AnalysisSettings{});
    EXPECT_FALSE(d.setSharpnessPosition(500));
    EXPECT_TRUE(d.setSharpnessPosition(0));
    // Position 0 gives a sharpness leak of 1 and so a peak factor of 2 × 1².
    EXPECT_EQ(d.peakFactor(), 2.0f);
}

TEST(Gate, PixelsAndLevel) {
    struct Case {
        int height;
        int gatePos;
        int pixels;
    };
    // Pixels are truncated: 137 at 500 gives 68.5 → 68, and 100 at 999 gives 0.1 → 0.
    const Case cases[] = {{100, 800, 20}, {100, 1000, 0}, {100, 0, 100}, {137, 0, 137}, {137, 500, 68}, {100, 999, 0}};
    for (const Case& c : cases) {
        NoteDetector d;
        AnalysisSettings s;
        s.gatePos = c.gatePos;
        d.startUp(c.height, s);
        EXPECT_EQ(d.gatePixels(), c.pixels) << c.height << " " << c.gatePos;
        EXPECT_EQ(d.gateLevelSq(), static_cast<float>(c.pixels * c.pixels));
    }
    NoteDetector d;
    d.startUp(100, AnalysisSettings{});
    EXPECT_FALSE(d.setGatePosition(800));
    EXPECT_TRUE(d.setGatePosition(1000));
    EXPECT_EQ(d.gateLevelSq(), 0.0f);
}

// Heights past 46340 pixels have squares beyond the int range: the gate
// level and the auto-tune reference are computed without overflow.
TEST(Gate, SquaresOfTallSpectraDoNotOverflow) {
    // 46340² = 2,147,395,600 still fits in an int, while 46341² = 2,147,488,281 does not.
    for (const int height : {46340, 46341, 65535, 1000000}) {
        NoteDetector d;
        AnalysisSettings s;
        s.gatePos = 0;  // the gate at the full height
        d.startUp(height, s);
        // The reference square is formed in double and only then narrowed to float.
        const double square = static_cast<double>(height) * height;
        EXPECT_EQ(d.gatePixels(), height);
        EXPECT_EQ(d.gateLevelSq(), static_cast<float>(square)) << height;
        EXPECT_EQ(d.autoTuneMid(), static_cast<float>(square) * NoteDetector::tuneSmoothingGain) << height;
    }
}

TEST(HarmonicModel, DefaultRatiosFloorsWeightsAndCoefficients) {
    NoteDetector d;
    d.computeHarmonicModel();
    // Ratio k is scale[k]/scale[0] (860/900 = 0.9556), the floor is 1 − ratio, and the weight is
    // ratio² (0.9556² = 0.9131).
    const double ratio[] = {0, 0.9556, 0.5556, 0.2222};
    const double floor[] = {0, 0.0444, 0.4444, 0.7778};
    const double weight[] = {0, 0.9131, 0.3086, 0.0494};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(d.harmonicRatio(k), ratio[k], 5e-5) << k;
        EXPECT_NEAR(d.harmonicFloor(k), floor[k], 5e-5) << k;
        EXPECT_NEAR(d.harmonicWeight(k), weight[k], 5e-5) << k;
    }
    // Class diagonals 1.833727, 1.928987, 1.931425 for one, two and three harmonics inside.
    struct Expected {
        double inv, a, b, c, bc, ab, aac;
    };
    // Each diagonal is 1 plus the squared weights inside, so 1 + 0.913086² = 1.833727. inv is its
    // reciprocal (0.545337), and a, b and c are the weights times inv (0.913086 × 0.545337 =
    // 0.497940). Class 0 keeps inv 1 and the bare weights.
    const Expected expected[] = {
        {1, 0.913086, 0.308642, 0.0493827, 0, 0, 0},
        {0.545337, 0.497940, 0.168314, 0.0269302, 0, 0.153685, 0.522530},
        {0.518407, 0.473350, 0.160002, 0.0256003, 0.00790134, 0.146096, 0.496726},
        {0.517752, 0.472753, 0.159800, 0.0255680, 0.00789136, 0.145911, 0.496098},
    };
    for (int cls = 0; cls <= 3; ++cls) {
        const FitCoefficients& got = d.fitCoefficients(cls);
        const Expected& e = expected[cls];
        EXPECT_NEAR(got.inv, e.inv, 1e-6) << cls;
        EXPECT_NEAR(got.a, e.a, 1e-6) << cls;
        EXPECT_NEAR(got.b, e.b, 1e-6) << cls;
        EXPECT_NEAR(got.c, e.c, 1e-6) << cls;
        EXPECT_NEAR(got.bc, e.bc, 1e-6) << cls;
        EXPECT_NEAR(got.ab, e.ab, 1e-6) << cls;
        EXPECT_NEAR(got.aac, e.aac, 1e-6) << cls;
    }
}

TEST(HarmonicModel, ClampsStoredScales) {
    struct Case {
        std::array<int32_t, 4> loaded;
        std::array<int32_t, 4> stored;
        float floor1;
    };
    // The fundamental's scale is raised to at least 1 and the others to at least 0, so zeros store
    // {1, 0, 0, 0} and give floor 1 − 0/1 = 1. A second scale twice the first gives floor 1 − 2 =
    // −1.
    const Case cases[] = {
        {{0, 0, 0, 0}, {1, 0, 0, 0}, 1.0f},
        {{-5, -1, 20, -300}, {1, 0, 20, 0}, 1.0f},
        {{500, 1000, 0, 0}, {500, 1000, 0, 0}, -1.0f},
        {{1000, 0, 0, 0}, {1000, 0, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        NoteDetector d;
        d.setHarmonicScale(c.loaded);
        EXPECT_EQ(d.settings().harmonicScale, c.stored);
        EXPECT_EQ(d.harmonicFloor(1), c.floor1);
    }
}

TEST(HarmonicModel, ClassesOfNotes) {
    for (int i = 0; i < NoteCount; ++i) {
        // The class counts how many of the +12, +19 and +24 harmonics land at or below note 87: 63
        // + 24, 68 + 19 and 75 + 12 all reach it exactly.
        const int expected = i <= 63 ? 3 : i <= 68 ? 2 : i <= 75 ? 1 : 0;
        EXPECT_EQ(NoteDetector::harmonicsInside(i), expected) << i;
    }
}

}  // namespace
}  // namespace reviv

namespace reviv {
namespace {

// Opening a settings file: the auto-tune sums use the neighbour leak of the
// previous selectivity, the method is reset, everything else is recomputed.
TEST(SettingsFile, AppliesAfterStoringWithThePreviousLeak) {
    NoteDetector d;
    AnalysisSettings s;
    s.singleVoice = 1;
    d.startUp(100, s);
    // In single-voice mode, three decisions with only note 40 energized make it the current voice.
    // Energies are zeroed each round so no other note competes.
    for (int k = 0; k < 3; ++k) {
        for (NoteFilter& n : d.notes()) n.energy = 0;
        d.note(40).energy = 1e5f;
        d.decideNotes();
    }
    ASSERT_EQ(d.currentVoice(), 40);
    const float previousLeak = d.neighbourLeak();

    AnalysisSettings loaded;
    loaded.selectivityPos = 0;
    loaded.bandwidth = bandwidthForSelectivity(0);
    loaded.tunePos = 260;
    loaded.autoTune = 1;
    std::array<int32_t, NoteCount> eq;
    eq.fill(600);
    // Storing comes first and applying second; the sums are reset while the previous leak is still
    // in place.
    d.storeSettings(loaded, eq);
    d.applySettingsFile();

    // Height 100 squared is the 10000 here.
    EXPECT_EQ(d.autoTuneLow(), 10000.0f * (previousLeak * previousLeak) * NoteDetector::tuneSmoothingGain);
    EXPECT_EQ(d.currentVoice(), 0);
    EXPECT_EQ(d.note(40).detectedOn, 0);
    EXPECT_GT(d.neighbourLeak(), previousLeak);  // wider filters
    EXPECT_EQ(d.note(5).equalizerGain, static_cast<float>(NoteDetector::equalizerGainFor(600)));
    NoteDetector expected;
    expected.computeCoefficients(bandwidthForSelectivity(0), 260);
    // The loaded settings keep the default sensitivity value 500.
    expected.scaleInputs(500, 100);
    EXPECT_EQ(d.note(47).inputCoef00, expected.note(47).inputCoef00);
    EXPECT_EQ(d.note(47).stateCoef01, expected.note(47).stateCoef01);
}

}  // namespace
}  // namespace reviv
