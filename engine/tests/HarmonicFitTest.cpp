// The harmonic model fit on amplitudes set by hand.
#include <gtest/gtest.h>

#include <random>

#include "engine/NoteDetector.h"

namespace reviv {
namespace {

struct Amplitude {
    int note;
    float value;
};

// Sets every amplitude (0 unless listed) with power = amplitude squared, then fits.
void fit(NoteDetector& d, std::initializer_list<Amplitude> amplitudes) {
    for (NoteFilter& n : d.notes()) {
        n.amplitude = 0;
        n.power = 0;
    }
    for (const Amplitude& a : amplitudes) {
        d.note(a.note).amplitude = a.value;
        d.note(a.note).power = a.value * a.value;
    }
    d.fitHarmonics();
}



// With the flat model every note keeps its own energy: the squared amplitude
// where two or more harmonics lie inside the bank, the power otherwise.
TEST(HarmonicFit, FlatModelKeepsEveryNotesOwnEnergy) {
    NoteDetector d;
    d.setHarmonicScale({1000, 0, 0, 0});
    for (int i = 0; i < NoteCount; ++i) {
        d.note(i).amplitude = static_cast<float>(1 + (i * 37) % 50);
        d.note(i).power = d.note(i).amplitude * d.note(i).amplitude + 3;  // tells power from amplitude
    }
    d.fitHarmonics();
    for (int i = 0; i < NoteCount; ++i) {
        const NoteFilter& n = d.note(i);
        const float expected = NoteDetector::harmonicsInside(i) >= 2 ? n.amplitude * n.amplitude : n.power;
        EXPECT_EQ(n.energyBound, expected) << i;
        EXPECT_EQ(n.fitTarget, expected) << i;
        EXPECT_EQ(n.energy, expected) << i;
    }
}

TEST(HarmonicFit, SingleNoteWithModelHarmonics) {
    NoteDetector d;
    d.setHarmonicScale({900, 860, 500, 200});
    fit(d, {{30, 100.0f}, {42, 95.56f}, {49, 55.56f}, {54, 22.22f}});
    EXPECT_NEAR(d.note(30).energyBound, 10000.0f, 1);
    EXPECT_NEAR(d.note(42).energyBound, 700.6, 0.1);
    EXPECT_NEAR(d.note(49).energyBound, 6.1, 0.05);
    EXPECT_NEAR(d.note(54).energyBound, 1.0, 0.05);
    EXPECT_NEAR(d.note(30).energy, 5510, 1);
    for (int i : {42, 49, 54}) EXPECT_EQ(d.note(i).energy, 0.0f) << i;  // a negative v ends at exactly 0
    for (int i = 0; i < NoteCount; ++i) {
        if (i != 30 && i != 42 && i != 49 && i != 54) {
            EXPECT_EQ(d.note(i).energy, 0.0f) << i;
        }
    }
}

TEST(HarmonicFit, SupportCutsNotesWhoseHarmonicsFallShort) {
    struct Case {
        const char* what;
        std::array<int32_t, 4> model;
        std::initializer_list<Amplitude> amplitudes;
        int note;
        double bound;
        double tolerance;
    };
    const Case cases[] = {
        // Octave silent: t1 = 0.0444 A, about 0.2 % of A squared remains.
        {"no octave", {900, 860, 500, 200}, {{30, 100.0f}}, 30, 19.753, 0.01},
        {"no octave, class 2", {900, 860, 500, 200}, {{66, 100.0f}}, 66, 19.753, 0.01},
        {"no octave, class 1", {900, 860, 500, 200}, {{70, 100.0f}}, 70, 19.753, 0.01},
        {"class 0 uses its power", {900, 860, 500, 200}, {{80, 100.0f}}, 80, 10000, 0},
        {"class 1 with strong octave uses its power", {900, 860, 500, 200}, {{70, 100.0f}, {82, 100.0f}}, 70,
         10000, 0},
        // A harmonic scale above the fundamental: floor -1, octave weaker than the note silences it.
        {"octave weaker, floor -1", {500, 1000, 0, 0}, {{30, 100.0f}, {42, 99.0f}}, 30, 0, 0},
        {"octave stronger, floor -1", {500, 1000, 0, 0}, {{30, 100.0f}, {42, 150.0f}}, 30, 2500, 0},
        {"class 1 silenced, floor -1", {500, 1000, 0, 0}, {{70, 100.0f}, {82, 50.0f}}, 70, 0, 0},
        // The largest shortfall counts: the twelfth is the weakest here.
        {"weakest harmonic", {900, 860, 500, 200}, {{30, 100.0f}, {42, 95.56f}, {49, 30.0f}, {54, 22.22f}}, 30,
         (44.444 + 30.0) * (44.444 + 30.0), 0.5},
    };
    for (const Case& c : cases) {
        NoteDetector d;
    d.setHarmonicScale(c.model);
        fit(d, c.amplitudes);
        EXPECT_NEAR(d.note(c.note).energyBound, c.bound, c.tolerance) << c.what;
    }
}

TEST(HarmonicFit, TopNotesAreLimitedOnlyByLowerNotes) {
    NoteDetector d;
    d.setHarmonicScale({900, 860, 500, 200});
    fit(d, {{80, 50.0f}});
    EXPECT_EQ(d.note(80).energy, 2500.0f);  // no coupling active: v equals the bound exactly
    fit(d, {{80, 50.0f}, {68, 40.0f}, {80 - 19, 30.0f}});
    EXPECT_LT(d.note(80).energy, 2500.0f);
    EXPECT_EQ(d.note(80).energyBound, 2500.0f);
}

TEST(HarmonicFit, EnergiesStayBetweenZeroAndTheirBound) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(0.0f, 100.0f);
    std::bernoulli_distribution sounding(0.2);
    const std::array<int32_t, 4> models[] = {{900, 860, 500, 200}, {500, 1000, 0, 0}, {1000, 1000, 1000, 1000}};
    for (const auto& model : models) {
        NoteDetector d;
    d.setHarmonicScale(model);
        for (int round = 0; round < 50; ++round) {
            for (NoteFilter& n : d.notes()) {
                n.amplitude = sounding(random) ? level(random) : 0.0f;
                n.power = n.amplitude * n.amplitude;
            }
            d.fitHarmonics();
            for (const NoteFilter& n : d.notes()) {
                EXPECT_GE(n.energy, 0.0f);
                EXPECT_LE(n.energy, n.energyBound);
            }
        }
    }
}

}  // namespace
}  // namespace reviv
