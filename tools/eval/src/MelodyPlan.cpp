#include "eval/MelodyPlan.h"

#include <algorithm>

#include "testsupport/SmfBuilder.h"

namespace reviv::eval {
namespace {

// SplitMix64: a small generator whose sequence is fixed by its seed.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

constexpr uint32_t Eighth = PlanDivision / 2;

uint32_t usPerQuarter(double bpm) { return static_cast<uint32_t>(60e6 / bpm + 0.5); }

}  // namespace

MelodyPlan planMelody(const RecipeEntry& entry) {
    MelodyPlan plan;
    // From the tempo the truth file carries, so that both agree to the tick.
    plan.secondsPerTick = static_cast<double>(usPerQuarter(entry.bpm)) / (1e6 * PlanDivision);
    Random rng(entry.seed * 7919u + 17u);
    // Lengths in eighths and melodic steps in semitones, small steps likelier.
    static constexpr int Lengths[] = {1, 2, 2, 2, 3, 4, 4, 6};
    static constexpr int Steps[] = {-7, -5, -4, -3, -2, -2, -1, -1, 0, 1, 1, 2, 2, 3, 4, 5, 7, 12, -12};
    uint32_t tick = static_cast<uint32_t>(0.5 / plan.secondsPerTick);  // half a second of silence first
    int key = entry.low + rng.below(entry.high - entry.low + 1);
    for (int n = 0; n < entry.notes; ++n) {
        if (n > 0) {
            if (rng.below(8) == 0) tick += Eighth;  // a rest
            int next = key + Steps[rng.below(static_cast<int>(std::size(Steps)))];
            while (next < entry.low) next += 12;
            while (next > entry.high) next -= 12;
            key = std::clamp(next, entry.low, entry.high);
        }
        const uint32_t slot = Eighth * static_cast<uint32_t>(Lengths[rng.below(static_cast<int>(std::size(Lengths)))]);
        // The note sounds for 85 % of its slot: a short gap before the next one.
        const uint32_t length = slot * 85 / 100;
        plan.notes.push_back({key, 70 + rng.below(41), tick, tick + length});
        tick += slot;
    }
    plan.endTick = tick + static_cast<uint32_t>(1.0 / plan.secondsPerTick);
    return plan;
}

std::vector<uint8_t> truthFile(const RecipeEntry& entry, const MelodyPlan& plan) {
    test::TrackBuilder track;
    track.tempo(0, usPerQuarter(entry.bpm));
    track.event(0, {0xC0, static_cast<uint8_t>(entry.program)});
    uint32_t last = 0;
    for (const PlannedNote& n : plan.notes) {
        track.event(n.onTick - last, {0x90, static_cast<uint8_t>(n.key), static_cast<uint8_t>(n.velocity)});
        track.event(n.offTick - n.onTick, {0x80, static_cast<uint8_t>(n.key), 0});
        last = n.offTick;
    }
    return test::smfFile(0, PlanDivision, {track.end(plan.endTick - last)});
}

}  // namespace reviv::eval
