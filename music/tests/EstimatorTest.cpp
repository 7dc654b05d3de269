// Tempo, bars and key estimated from generated note lists of known tempo and key.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GeneratedMelody.h"
#include "music/KeyEstimator.h"
#include "music/TempoEstimator.h"

namespace reviv::music {
namespace {

using test::RhythmCase;

// The estimate's ratio to the true tempo when it is the tempo, its double or
// its half within 4 %; 0 otherwise.
double metricalRatio(double estimate, double truth) {
    for (const double ratio : {1.0, 2.0, 0.5})
        if (std::abs(estimate / (truth * ratio) - 1) <= 0.04) return ratio;
    return 0;
}

TEST(TempoEstimator, FindsTheTempoAndTheBeatsOfMelodiesOfKnownTempo) {
    const RhythmCase cases[] = {
        {60, 0.5, 1, 0},      {72, 1.3, 2, 0.01},   {80, 0.5, 3, 0.015}, {88, 0.2, 4, 0.02},
        {95, 2.0, 5, 0.01},   {100, 0.5, 6, 0.02},  {108, 0.7, 7, 0.015}, {116, 0.05, 8, 0},
        {120, 0.5, 9, 0.025}, {128, 3.1, 10, 0.01}, {135, 0.4, 11, 0.02}, {140, 0.5, 12, 0.015},
        {152, 0.9, 13, 0.01}, {165, 0.5, 14, 0.02}, {172, 0.3, 15, 0},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " bpm, seed " << c.seed);
        const std::vector<PlayedNote> notes = test::rhythmicMelody(c);
        const auto grid = estimateBeatGrid(notes);
        ASSERT_TRUE(grid);
        EXPECT_GE(grid->bpm, MinWrittenTempo);
        EXPECT_LE(grid->bpm, MaxWrittenTempo);
        const double ratio = metricalRatio(grid->bpm, c.bpm);
        ASSERT_NE(ratio, 0) << "estimated " << grid->bpm;
        // Every onset, played on an eighth, is near an eighth of the estimated beats.
        const double eighth = grid->period() * ratio / 2;
        for (const PlayedNote& n : notes) {
            const double offset = std::remainder(n.onset - grid->firstBeat, eighth);
            EXPECT_LT(std::abs(offset), c.jitter + 0.02) << "onset " << n.onset << ", first beat " << grid->firstBeat;
        }
    }
}

TEST(TempoEstimator, NeedsAPulseToEstimate) {
    EXPECT_FALSE(estimateBeatGrid({}));
    EXPECT_FALSE(estimateBeatGrid({{0.5, 1.0, 60}, {1.0, 1.5, 62}, {1.5, 2.0, 64}}));
}

TEST(TempoEstimator, PlacesTheBarsWhereTheLongNotesStart) {
    // Four beats a bar at 100, the long notes on the bar's first beat, which is the second beat played.
    std::vector<PlayedNote> notes;
    const double beat = 0.6;
    notes.push_back({1.0, 1.5, 60});  // a pickup
    for (int bar = 0; bar < 6; ++bar) {
        const double t = 1.0 + beat + bar * 4 * beat;
        notes.push_back({t, t + 1.9 * beat, 64});
        notes.push_back({t + 2 * beat, t + 2.5 * beat, 62});
        notes.push_back({t + 3 * beat, t + 3.5 * beat, 60});
    }
    const BeatGrid grid = placeBeats(notes, 100);
    EXPECT_NEAR(grid.barAtOrAfter(0.1), 1.0 + beat, 0.01);
    EXPECT_NEAR(grid.barAtOrAfter(1.0 + 2 * beat), 1.0 + 5 * beat, 0.01);
}

TEST(KeyEstimator, FindsTheKeyOfTunesWrittenInIt) {
    int right = 0, relative = 0, total = 0;
    std::string missed;
    for (int tonic = 0; tonic < 12; ++tonic) {
        for (const bool minor : {false, true}) {
            for (unsigned seed = 1; seed <= 4; ++seed) {
                const auto key = estimateKey(test::tuneInKey(tonic, minor, seed * 31 + static_cast<unsigned>(tonic)));
                ASSERT_TRUE(key);
                const MusicalKey truth = keyOf(tonic, minor);
                ++total;
                if (*key == truth) ++right;
                else if (*key == truth.relative()) ++relative;
                else missed += truth.name() + " read as " + key->name() + "; ";
            }
        }
    }
    // Right or relative for nine in ten, the relative key only now and then.
    EXPECT_GE(right + relative, total * 9 / 10) << missed;
    EXPECT_GE(right, total * 3 / 4) << missed;
    EXPECT_FALSE(estimateKey({}));
}

TEST(KeyEstimator, KeepsNotesInTheScale) {
    const MusicalKey c = keyOf(0, false);
    const MusicalKey a = keyOf(9, true);
    const MusicalKey d = keyOf(2, false);
    struct Case {
        int key;
        double cents;
        MusicalKey scale;
        int expected;
    } const cases[] = {
        {60, 0, c, 60},    // in the scale: stays
        {61, 0, c, 60},    // C#: no lean, down
        {61, 30, c, 62},   // leaning up
        {61, -30, c, 60},  // leaning down
        {66, 10, c, 67},   // F# up to G
        {70, 0, a, 69},    // Bb in A minor: down to A
        {68, 20, a, 69},   // G# leaning up: A
        {65, 0, d, 64},    // F in D major: E
        {127, 40, c, 127}, // G is in C
        {1, -40, c, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.key << " " << k.cents << " in " << k.scale.name());
        EXPECT_EQ(keepInScale(k.key, k.cents, k.scale), k.expected);
    }
}

TEST(MusicalKey, ReadsAndWritesKeyNames) {
    struct Case {
        const char* name;
        int tonic;
        bool minor;
        int fifths;
        const char* written;
    } const cases[] = {
        {"C", 0, false, 0, "C"},      {"Am", 9, true, 0, "Am"},      {"F#", 6, false, 6, "F#"},
        {"Gb", 6, false, -6, "Gb"},   {"ebm", 3, true, -6, "Ebm"},   {"D#m", 3, true, 6, "D#m"},
        {"Bb major", 10, false, -2, "Bb"}, {"c#minor", 1, true, 4, "C#m"}, {"A#", 10, false, -2, "Bb"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto key = parseKey(k.name);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->tonic, k.tonic);
        EXPECT_EQ(key->minor, k.minor);
        EXPECT_EQ(key->fifths, k.fifths);
        EXPECT_EQ(key->name(), k.written);
    }
    for (const char* bad : {"", "H", "Cx", "Cmm", "m", "C#b"}) EXPECT_FALSE(parseKey(bad)) << bad;
}

}  // namespace
}  // namespace reviv::music
