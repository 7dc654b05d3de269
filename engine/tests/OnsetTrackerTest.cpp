/*
 * Checks how OnsetTracker, fed one decision step at a time through record, tells in samples how
 * far back a note's energy began to rise or fall, at 110 samples per step. Lags are counted back
 * from the newest step and never exceed HistorySteps − 1 steps. clear empties the history, so both
 * lags return 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/OnsetTracker.h"

namespace reviv {
namespace {

// Feeds note 40's energy, one decision step per value, oldest first.
OnsetTracker feed(const std::vector<float>& energies) {
    OnsetTracker t;
    std::array<NoteFilter, NoteCount> notes{};
    for (float e : energies) {
        notes[40].energy = e;
        notes[41].energy = 7;  // other notes do not matter
        t.record(notes);
    }
    return t;
}

// 1, 2, ..., n: a rise longer than the history.
std::vector<float> rising(int n) {
    std::vector<float> e;
    for (int k = 1; k <= n; ++k) e.push_back(static_cast<float>(k));
    return e;
}

// In the first case, the newest value 16 walks back past 9, 4 and 1 to the last 0: four steps, 440
// samples.
TEST(OnsetTracker, WalksBackToWhereTheEnergyBeganToRise) {
    struct Case {
        std::string what;
        std::vector<float> energies;
        uint32_t lag;  // samples
    };
    const std::vector<Case> cases = {
        {"rise from silence", {0, 0, 0, 1, 4, 9, 16}, 4 * 110},
        {"rise out of the previous note once it fell below a tenth", {1.5f, 1, 0.5f, 3, 6, 12, 20}, 4 * 110},
        {"a previous note above a tenth is taken as part of the rise", {5, 4, 3, 2, 3, 6, 12, 20}, 7 * 110},
        {"a wobble high in the rise is passed", {0, 0, 5, 4, 8, 10}, 4 * 110},
        {"a dip below a tenth ends the walk", {0, 0.5f, 0.4f, 8, 10}, 2 * 110},
        {"one step of rise", {0, 0, 3}, 110},
        {"no longer than the history", rising(40), (OnsetTracker::HistorySteps - 1) * 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(feed(c.energies).onsetLag(40), c.lag);
    }
}

TEST(OnsetTracker, WalksBackToWhereTheEnergyBeganToFall) {
    // The peak 12 lies three steps behind the newest value, and an energy that is still rising
    // gives 0.
    EXPECT_EQ(feed({10, 10, 12, 8, 4, 2}).offsetLag(40), 3u * 110);
    EXPECT_EQ(feed({10, 12, 14}).offsetLag(40), 0u);
}

TEST(OnsetTracker, ClearForgetsTheHistory) {
    OnsetTracker t = feed({0, 1, 4, 9});
    EXPECT_EQ(t.onsetLag(40), 3u * 110);
    t.clear();
    EXPECT_EQ(t.onsetLag(40), 0u);
    EXPECT_EQ(t.offsetLag(40), 0u);
}

}  // namespace
}  // namespace reviv
