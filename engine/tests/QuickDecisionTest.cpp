#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/QuickDecision.h"

namespace reviv {
namespace {

// One quick step of note 40 (and, where given, a louder note 52).
struct Step {
    bool peak;  // a sharp peak (and so a loose one too)
    float energy;
    float louderEnergy = 0;  // note 52 peaks with this energy when > 0
    bool loose = false;      // a loose peak only
};

// The first step (1-based) at which `test` holds for note 40, 0 if none.
template <typename Test>
int firstStep(const std::vector<Step>& steps, Test test) {
    QuickDecision quick;
    std::array<float, NoteCount> energy{};
    std::array<float, NoteCount> gainSq{};
    gainSq.fill(1);
    std::array<int32_t, NoteCount> sharp{};
    std::array<int32_t, NoteCount> loose{};
    for (size_t k = 0; k < steps.size(); ++k) {
        sharp[40] = steps[k].peak ? -1 : 0;  // as the vector tests give them
        energy[40] = steps[k].energy;
        loose[40] = steps[k].peak || steps[k].loose ? -1 : 0;
        sharp[52] = loose[52] = steps[k].louderEnergy > 0 ? -1 : 0;
        energy[52] = steps[k].louderEnergy;
        quick.record(energy.data(), gainSq.data(), sharp.data(), loose.data());
        if (test(quick)) return static_cast<int>(k + 1);
    }
    return 0;
}

std::vector<Step> repeat(std::vector<Step> steps, int times, Step step) {
    for (int k = 0; k < times; ++k) steps.push_back(step);
    return steps;
}

// The quick start needs an onset of the loudest note; everything else waits
// for sharp peaks as long as the ordinary decision does.
TEST(QuickDecision, StartsQuicklyOnlyAtTheOnsetOfTheLoudestNote) {
    // Longer than the window the onset test looks back over.
    constexpr int Lead = QuickDecision::RiseSteps + 5;
    const std::vector<Step> silence(Lead, Step{false, 0.01f});
    struct Case {
        std::string what;
        std::vector<Step> steps;
        int onAt;
    };
    const std::vector<Case> cases = {
        {"rise from silence", repeat(silence, 20, {true, 50}), Lead + QuickDecision::OnSteps},
        {"a rise that stops qualifying once", [&] {
             auto s = repeat(silence, 2, {true, 50});
             s.push_back({false, 50});
             return repeat(s, 20, {true, 60});
         }(), Lead + 3 + QuickDecision::OnSteps},
        {"steady energy that starts qualifying", repeat(repeat({}, Lead, {false, 40}), 20, {true, 40}),
         Lead + QuickDecision::SlowOnSteps},
        {"rising, but a louder note qualifies", repeat(silence, 20, {true, 50, 90}),
         Lead + QuickDecision::SlowOnSteps},
        {"loose peaks at an onset", repeat(silence, 20, {false, 50, 0, true}), Lead + QuickDecision::OnSteps},
        {"loose peaks of a steady sound never start it",
         repeat(repeat({}, Lead, {false, 40}), 30, {false, 40, 0, true}), 0},
        {"qualifying now and then", [&] {
             std::vector<Step> s = silence;
             for (int k = 0; k < 10; ++k) {
                 s.push_back({true, 50});
                 s.push_back({true, 50});
                 s.push_back({false, 5});
             }
             return s;
         }(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstStep(c.steps, [](const QuickDecision& q) { return q.confirmedOn(40); }), c.onAt);
    }
}

TEST(QuickDecision, EndsAfterAsManyMissesAsTheOrdinaryDecision) {
    const std::vector<Step> held(20, Step{true, 50});
    const auto off = [](const QuickDecision& q) { return q.confirmedOff(40); };
    EXPECT_EQ(firstStep(repeat(held, 40, {false, 1}), off), 20 + QuickDecision::OffSteps);
    // A dip one step short of that holds the note.
    auto dip = repeat(held, QuickDecision::OffSteps - 1, {false, 1});
    EXPECT_EQ(firstStep(repeat(dip, 10, {true, 50}), off), 0);

    // A loose peak holds a note as well as a sharp one.
    EXPECT_EQ(firstStep(repeat(held, 40, {false, 1, 0, true}), off), 0);

    QuickDecision quick;
    std::array<float, NoteCount> energy{};
    std::array<float, NoteCount> gainSq{};
    std::array<int32_t, NoteCount> sharp{};
    std::array<int32_t, NoteCount> loose{};
    sharp[40] = 1;
    energy[40] = 1;
    quick.record(energy.data(), gainSq.data(), sharp.data(), loose.data());
    EXPECT_TRUE(quick.recentlyPeaking(40));
    sharp[40] = 0;
    for (int k = 0; k < QuickDecision::OnSteps; ++k)
        quick.record(energy.data(), gainSq.data(), sharp.data(), loose.data());
    EXPECT_FALSE(quick.recentlyPeaking(40));
    EXPECT_FALSE(quick.confirmedOff(40));
    quick.clear();
    EXPECT_TRUE(quick.confirmedOff(40));  // a cleared decision has nothing sounding
}

}  // namespace
}  // namespace reviv
