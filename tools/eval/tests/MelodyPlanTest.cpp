#include <gtest/gtest.h>

#include "eval/MelodyPlan.h"
#include "eval/NoteList.h"
#include "eval/Recipe.h"

namespace reviv::eval {
namespace {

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

    for (const char* bad : {"x winds 128 fluid 1 4 100 60 70 - 0\n", "x winds 1 other 1 4 100 60 70 - 0\n",
                            "x winds 1 fluid 1 4 100 70 60 - 0\n", "x winds 1 fluid 1\n",
                            "x winds 1 fluid 1 4 100 60 70 loud 0\n"}) {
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
            EXPECT_LT(plan.notes[k - 1].offTick, n.onTick);
        }
    }
    e.seed = 4;
    const MelodyPlan other = planMelody(e);
    bool differs = false;
    for (std::size_t k = 0; k < other.notes.size(); ++k) differs |= other.notes[k].key != plan.notes[k].key;
    EXPECT_TRUE(differs);

    const auto bytes = truthFile(e, plan);
    const auto notes = notesFromSmf(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->size(), plan.notes.size());
    for (std::size_t k = 0; k < notes->size(); ++k) {
        EXPECT_EQ((*notes)[k].pitch, plan.notes[k].key);
        EXPECT_NEAR((*notes)[k].onset, plan.notes[k].onTick * plan.secondsPerTick, 1e-9);
    }
}

}  // namespace
}  // namespace reviv::eval
