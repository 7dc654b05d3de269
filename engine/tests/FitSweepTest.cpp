// The fit's sweeps over the bank, full and cut short, against the one-note
// formula written out plainly, for every instruction-set variant this
// processor runs.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BankKernels.h"

namespace reviv {
namespace {

constexpr int FullSweeps = 10;

// Random targets, bounds and couplings (non-negative, as the model's are);
// every term whose neighbour lies inside the bank is used.
std::unique_ptr<FilterBank> randomBank(unsigned seed) {
    auto b = std::make_unique<FilterBank>();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(0, 100);
    std::uniform_real_distribution<float> coupling(0, 0.3f);
    for (int i = 0; i < NoteCount; ++i) {
        b->energyBound[i] = level(random);
        b->fitTarget[i] = level(random) * 1.5f;
        b->energy()[i] = b->energyBound[i];
        for (int t = 0; t < FitCouplings; ++t) {
            const int j = i + FitOffset[t];
            const bool inside = j >= 0 && j < NoteCount;
            b->coupling[t][i] = inside ? coupling(random) : 0;
            b->couplingUsed[t][i] = inside ? ~uint32_t{0} : 0;
        }
    }
    return b;
}

// `sweeps` sweeps one note at a time, in order.
std::vector<float> plainSweeps(const FilterBank& b, int sweeps) {
    std::vector<float> e(b.energy(), b.energy() + NoteCount);
    for (int s = 0; s < sweeps; ++s) {
        for (int i = 0; i < NoteCount; ++i) {
            float v = b.fitTarget[i];
            for (int t = 0; t < FitCouplings; ++t) {
                if (b.couplingUsed[t][i] == 0) continue;
                v = v - b.coupling[t][i] * e[static_cast<std::size_t>(i + FitOffset[t])];
            }
            e[static_cast<std::size_t>(i)] = v < 0 ? 0 : b.energyBound[i] < v ? b.energyBound[i] : v;
        }
    }
    return e;
}

class FitSweeps : public ::testing::TestWithParam<std::tuple<std::string, int, bool>> {};

TEST_P(FitSweeps, MatchTheOneNoteFormula) {
    const auto& [variant, sweeps, fullModel] = GetParam();
    const BankKernels* kernels = nullptr;
    for (const BankKernels& k : availableBankKernels())
        if (variant == k.name) kernels = &k;
    ASSERT_NE(kernels, nullptr);
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto bank = randomBank(seed);
        const std::vector<float> expected = plainSweeps(*bank, sweeps);
        if (sweeps == FullSweeps) {
            kernels->sweepFit(*bank, fullModel);
        } else {
            kernels->sweepFitFew(*bank, fullModel, sweeps);
        }
        for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(bank->energy()[i], expected[static_cast<std::size_t>(i)]) << i;
    }
}

// The full fit through both entries gives the same bits.
TEST(FitSweeps, AllSweepsCutShortAtTenAreTheFullFit) {
    for (const BankKernels& k : availableBankKernels()) {
        const auto a = randomBank(7);
        const auto b = randomBank(7);
        k.sweepFit(*a, true);
        k.sweepFitFew(*b, true, FullSweeps);
        for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(a->energy()[i], b->energy()[i]) << k.name << " " << i;
    }
}

std::vector<std::string> variants() {
    std::vector<std::string> names;
    for (const BankKernels& k : availableBankKernels()) names.emplace_back(k.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryVariant, FitSweeps,
                         ::testing::Combine(::testing::ValuesIn(variants()), ::testing::Values(1, 2, 4, 9, FullSweeps),
                                            ::testing::Bool()));

}  // namespace
}  // namespace reviv
