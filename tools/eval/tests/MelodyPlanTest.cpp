/*
 * Tests the melody planner and its recipe reader. parseRecipe turns recipe text into entries, and
 * planMelody turns one entry into timed notes in ticks. truthFile writes those notes as MIDI
 * bytes, and notesFromSmf reads them back so that ticks times secondsPerTick can be checked
 * against seconds. The tests check that a seed reproduces its piece, that notes stay in register
 * and keep to each texture's voice count, and the timing of repeats and chord onsets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "eval/MelodyPlan.h"
#include "eval/NoteList.h"
#include "eval/Recipe.h"

namespace reviv::eval {
namespace {

// Fields are read by position: the third is the program, a "-" in the snrDb place leaves it unset,
// and the value after it is the detune in cents.
TEST(Recipe, ReadsEntriesAndRejectsBadLines) {
    const Recipe r = parseRecipe(
        "# comment\n\nflute_a winds 73 fluid 5 12 100 67 84 20 -30\n"
        "lead_b synth 80 tim 6 8 120 48 72 - 0\n");
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].family, "winds");
    EXPECT_EQ(r.entries[0].program, 73);
    ASSERT_TRUE(r.entries[0].snrDb);
    EXPECT_DOUBLE_EQ(*r.entries[0].snrDb, 20);
    EXPECT_DOUBLE_EQ(r.entries[0].detuneCents, -30);
    EXPECT_FALSE(r.entries[1].snrDb);

    // With no texture field, an entry falls back to Melody.
    EXPECT_EQ(r.entries[0].texture, Texture::Melody);

    // An optional last field names the texture, and "melody-chords" is the spelling for
    // MelodyOverChords.
    const Recipe textured = parseRecipe(
        "a poly 0 fluid 1 4 100 48 76 - 0 block\nb poly 24 tim 2 4 100 40 72 - 0 melody-chords\n"
        "c repeat 73 fluid 3 8 100 72 90 - 0 repeat\nd winds 73 fluid 3 8 100 72 90 - 0 melody\n");
    ASSERT_TRUE(textured.error.empty()) << textured.error;
    ASSERT_EQ(textured.entries.size(), 4u);
    EXPECT_EQ(textured.entries[0].texture, Texture::Block);
    EXPECT_EQ(textured.entries[1].texture, Texture::MelodyOverChords);
    EXPECT_EQ(textured.entries[2].texture, Texture::Repeat);
    EXPECT_EQ(textured.entries[3].texture, Texture::Melody);

    // Each line breaks one rule: program 128, an unknown fourth field, low above high, too few
    // fields, a word where the snr number goes, and an unknown texture name.
    for (const char* bad : {"x winds 128 fluid 1 4 100 60 70 - 0\n", "x winds 1 other 1 4 100 60 70 - 0\n",
                            "x winds 1 fluid 1 4 100 70 60 - 0\n", "x winds 1 fluid 1\n",
                            "x winds 1 fluid 1 4 100 60 70 loud 0\n", "x poly 1 fluid 1 4 100 60 70 - 0 chords\n"}) {
        EXPECT_FALSE(parseRecipe(bad).error.empty()) << bad;
    }
}

// The same seed gives the same melody; notes stay in their register, never
// overlap, and the truth file holds exactly the planned notes at their times.
TEST(MelodyPlan, IsMonophonicInRangeAndMatchesItsTruthFile) {
    RecipeEntry e;
    e.program = 40;
    e.seed = 3;
    e.notes = 40;
    e.bpm = 96;
    e.low = 55;
    e.high = 67;
    // Planning the same entry twice must give identical notes, so the planner may not depend on
    // anything but the entry.
    const MelodyPlan plan = planMelody(e);
    const MelodyPlan again = planMelody(e);
    ASSERT_EQ(plan.notes.size(), 40u);
    for (std::size_t k = 0; k < plan.notes.size(); ++k) {
        const PlannedNote& n = plan.notes[k];
        EXPECT_EQ(n.key, again.notes[k].key);
        EXPECT_EQ(n.onTick, again.notes[k].onTick);
        EXPECT_GE(n.key, e.low);
        EXPECT_LE(n.key, e.high);
        EXPECT_LT(n.onTick, n.offTick);
        if (k > 0) {
            // Strictly less: each note ends before the next starts, so a melody always has a rest
            // between notes and never two at once.
            EXPECT_LT(plan.notes[k - 1].offTick, n.onTick);
        }
    }
    e.seed = 4;
    const MelodyPlan other = planMelody(e);
    bool differs = false;
    // Both plans come from the same note count, so indexing plan by other's positions stays in
    // range.
    for (std::size_t k = 0; k < other.notes.size(); ++k) differs |= other.notes[k].key != plan.notes[k].key;
    EXPECT_TRUE(differs);

    // The truth file is turned into unsigned char bytes before notesFromSmf reads it back, so the
    // check covers the whole write and read round trip.
    const auto bytes = truthFile(e, plan);
    const auto notes = notesFromSmf(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->size(), plan.notes.size());
    for (std::size_t k = 0; k < notes->size(); ++k) {
        EXPECT_EQ((*notes)[k].pitch, plan.notes[k].key);
        // Ticks become seconds by multiplying with secondsPerTick, for example tick 500 at 0.001 s
        // per tick is 0.5 s.
        EXPECT_NEAR((*notes)[k].onset, plan.notes[k].onTick * plan.secondsPerTick, 1e-9);
    }
}

// The most notes sounding at once.
std::size_t mostAtOnce(const MelodyPlan& plan) {
    // The count only rises at an onset, so the peak is found by checking each note's onset against
    // every note's half-open span [onTick, offTick), the note itself included. For example, spans
    // [0,10), [0,10) and [5,20) give 3 at tick 5. The cost is quadratic in the note count.
    std::size_t most = 0;
    for (const PlannedNote& n : plan.notes) {
        const auto sounding = std::count_if(plan.notes.begin(), plan.notes.end(), [&](const PlannedNote& o) {
            return o.onTick <= n.onTick && n.onTick < o.offTick;
        });
        most = std::max(most, static_cast<std::size_t>(sounding));
    }
    return most;
}

// Every texture: the same seed gives the same piece and another seed another;
// notes in onset order, in their keys, never one key twice at once; as many
// voices as the texture has; the truth file holds exactly the planned notes.
TEST(MelodyPlan, EveryTextureIsReproducibleInRangeAndTrueToItsTruthFile) {
    // fewestAtOnce and mostAtOnce bound the peak polyphony that mostAtOnce measures for the
    // texture, and notes is the least number of planned notes allowed.
    struct TextureCase {
        const char* what;
        Texture texture;
        int low, high, notes;
        std::size_t fewestAtOnce, mostAtOnce;
    };
    const std::vector<TextureCase> cases = {
        {"melody", Texture::Melody, 55, 79, 30, 1, 1},
        {"repeat", Texture::Repeat, 55, 79, 30, 1, 1},
        {"block", Texture::Block, 48, 76, 10, 3, 4},
        {"strum", Texture::Strum, 40, 71, 10, 3, 5},
        {"arpeggio", Texture::Arpeggio, 43, 84, 10, 3, 5},
        {"melody over chords", Texture::MelodyOverChords, 41, 84, 6, 4, 5},
        {"two voices", Texture::TwoVoices, 40, 84, 20, 2, 2},
    };
    for (const TextureCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (unsigned seed : {11u, 12u, 13u, 14u}) {
            RecipeEntry e;
            e.seed = seed;
            e.notes = c.notes;
            e.bpm = 100;
            e.low = c.low;
            e.high = c.high;
            e.texture = c.texture;
            const MelodyPlan plan = planMelody(e);
            const MelodyPlan again = planMelody(e);
            ASSERT_EQ(plan.notes.size(), again.notes.size());
            // Chord textures yield several notes per planned unit, so the plan may hold more notes
            // than e.notes, never fewer.
            ASSERT_GE(plan.notes.size(), static_cast<std::size_t>(c.notes));
            // A key missing from the map reads as tick 0, so the first strike of any key passes;
            // after each note the entry holds the tick when that key is free again.
            std::map<int, uint32_t> keyFreeAt;
            for (std::size_t k = 0; k < plan.notes.size(); ++k) {
                const PlannedNote& n = plan.notes[k];
                EXPECT_EQ(n.key, again.notes[k].key);
                EXPECT_EQ(n.onTick, again.notes[k].onTick);
                EXPECT_EQ(n.offTick, again.notes[k].offTick);
                EXPECT_EQ(n.velocity, again.notes[k].velocity);
                EXPECT_GE(n.key, e.low);
                EXPECT_LE(n.key, e.high);
                EXPECT_LT(n.onTick, n.offTick);
                // Every note must end before endTick, so the piece's end lies after its last
                // release.
                EXPECT_LT(n.offTick, plan.endTick);
                if (k > 0) {
                    // Onsets may be equal, since chord notes start together, but never go
                    // backwards.
                    EXPECT_LE(plan.notes[k - 1].onTick, n.onTick);
                }
                // LE allows a key to sound again on the very tick it was released, but not while
                // it still sounds.
                EXPECT_LE(keyFreeAt[n.key], n.onTick) << "key " << n.key << " struck while it sounds";
                keyFreeAt[n.key] = n.offTick;
            }
            const std::size_t most = mostAtOnce(plan);
            EXPECT_GE(most, c.fewestAtOnce);
            EXPECT_LE(most, c.mostAtOnce);

            // Seed + 100 counts as another piece if the note count, any key or any onset differs.
            e.seed = seed + 100;
            const MelodyPlan other = planMelody(e);
            bool differs = other.notes.size() != plan.notes.size();
            for (std::size_t k = 0; !differs && k < other.notes.size(); ++k) {
                differs = other.notes[k].key != plan.notes[k].key || other.notes[k].onTick != plan.notes[k].onTick;
            }
            EXPECT_TRUE(differs);

            // The seed is put back so the truth file is written for the entry that produced plan.
            e.seed = seed;
            const auto bytes = truthFile(e, plan);
            const auto notes = notesFromSmf(std::vector<unsigned char>(bytes.begin(), bytes.end()));
            ASSERT_TRUE(notes);
            ASSERT_EQ(notes->size(), plan.notes.size());
            for (std::size_t k = 0; k < notes->size(); ++k) {
                EXPECT_EQ((*notes)[k].pitch, plan.notes[k].key);
                EXPECT_NEAR((*notes)[k].onset, plan.notes[k].onTick * plan.secondsPerTick, 1e-9);
                EXPECT_NEAR((*notes)[k].offset, plan.notes[k].offTick * plan.secondsPerTick, 1e-9);
            }
        }
    }
}

// About a third of the notes repeat the previous pitch; a repeat follows no
// gap, a short one (30-60 ms) or the usual 15 % of the slot, and only a
// repeat follows no gap at all.
TEST(MelodyPlan, RepeatsStrikeThePreviousPitchAgainAfterShortOrNoGaps) {
    // 300 notes at 110 bpm give enough repeats for the share and gap counts below to be steady.
    RecipeEntry e;
    e.seed = 21;
    e.notes = 300;
    e.bpm = 110;
    e.low = 48;
    e.high = 84;
    e.texture = Texture::Repeat;
    const MelodyPlan plan = planMelody(e);
    ASSERT_EQ(plan.notes.size(), 300u);
    int repeats = 0, legato = 0, shortGaps = 0;
    for (std::size_t k = 1; k < plan.notes.size(); ++k) {
        const PlannedNote& a = plan.notes[k - 1];
        const PlannedNote& b = plan.notes[k];
        // Even repeats never overlap the previous note.
        ASSERT_LE(a.offTick, b.onTick);
        const double gap = (b.onTick - a.offTick) * plan.secondsPerTick;
        // Only a repeat may follow with no gap; a change of pitch must leave a positive gap.
        if (a.key != b.key) {
            EXPECT_GT(gap, 0.0);
            continue;
        }
        ++repeats;
        // 0.25 s caps every gap before a repeat.
        EXPECT_LE(gap, 0.25);
        if (gap == 0) ++legato;
        // The 29–61 ms window widens the planned 30–60 ms by a millisecond on each side to absorb
        // tick rounding.
        if (gap >= 0.029 && gap <= 0.061) ++shortGaps;
    }
    // 299 neighbour pairs with about a third repeating gives roughly 100, hence the range 75 to
    // 125.
    EXPECT_GT(repeats, 75);
    EXPECT_LT(repeats, 125);
    EXPECT_GT(legato, repeats / 5);
    EXPECT_GT(shortGaps, repeats / 5);
}

// Chord notes: a block chord's notes start and end together; a strum's start
// 10-40 ms apart, one after the other; an arpeggio's an eighth or a
// sixteenth apart, all ringing to the chord's end.
TEST(MelodyPlan, ChordNotesStartTogetherStrummedOrBroken) {
    struct ChordCase {
        const char* what;
        Texture texture;
        double fewestApart, mostApart;  // seconds between a chord's successive onsets
    };
    // At 80 bpm a quarter lasts 60 / 80 = 0.75 s, an eighth 0.375 s and a sixteenth 0.1875 s.
    const double eighth = 60.0 / 80 / 2;
    const std::vector<ChordCase> cases = {
        {"block", Texture::Block, 0, 0},
        {"strum", Texture::Strum, 0.010, 0.040},
        {"arpeggio", Texture::Arpeggio, eighth / 2, eighth},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecipeEntry e;
        e.seed = 31;
        e.notes = 40;
        e.bpm = 80;
        e.low = 40;
        e.high = 76;
        e.texture = c.texture;
        const MelodyPlan plan = planMelody(e);
        // Grouping notes by offTick recovers chords, since a chord's notes end together; 40
        // distinct ends means 40 chords with no two sharing an end.
        std::map<uint32_t, std::vector<uint32_t>> onsetsByEnd;  // a chord's notes end together
        for (const PlannedNote& n : plan.notes) onsetsByEnd[n.offTick].push_back(n.onTick);
        EXPECT_EQ(onsetsByEnd.size(), 40u);
        for (auto& [end, onsets] : onsetsByEnd) {
            // Every chord in these textures has at least three notes.
            EXPECT_GE(onsets.size(), 3u);
            std::sort(onsets.begin(), onsets.end());
            for (std::size_t k = 1; k < onsets.size(); ++k) {
                const double apart = (onsets[k] - onsets[k - 1]) * plan.secondsPerTick;
                // Within a tick of the planned times.
                EXPECT_GE(apart, c.fewestApart - plan.secondsPerTick);
                EXPECT_LE(apart, c.mostApart + plan.secondsPerTick);
            }
        }
    }
}

}  // namespace
}  // namespace reviv::eval
