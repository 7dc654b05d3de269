#include "eval/ChordPlan.h"

#include <algorithm>
#include <vector>

namespace reviv::eval {
namespace {

constexpr uint32_t Quarter = PlanDivision;
constexpr uint32_t Eighth = PlanDivision / 2;

// Chords in close position, as intervals above their root.
const std::vector<std::vector<int>> Triads = {{0, 4, 7}, {0, 4, 7}, {0, 3, 7}, {0, 3, 7}, {0, 5, 7}, {0, 3, 6}};
const std::vector<std::vector<int>> Sevenths = {{0, 4, 7, 10}, {0, 4, 7, 11}, {0, 3, 7, 10}, {0, 3, 6, 10}};
// Open voicings as a guitar or a harp spreads them, above the root in the bass.
const std::vector<std::vector<int>> Spread = {{0, 7, 12, 16},     {0, 7, 12, 16, 19}, {0, 4, 7, 12, 16},
                                              {0, 7, 12, 15},     {0, 7, 12, 15, 19}, {0, 3, 7, 12, 15},
                                              {0, 7, 10, 16},     {0, 4, 10, 12, 16}, {0, 7, 11, 16}};
// Root movements in semitones: by fourths and fifths likeliest, sometimes the same chord again.
constexpr int RootSteps[] = {5, 5, 7, 7, 2, -2, 3, -3, 4, -4, 0};
constexpr int Lengths[] = {1, 2, 2, 2, 3, 4, 4, 6};
constexpr int SlowLengths[] = {2, 2, 3, 4, 4, 6, 8};
constexpr int Steps[] = {-7, -5, -4, -3, -2, -2, -1, -1, 0, 1, 1, 2, 2, 3, 4, 5, 7, 12, -12};

int pitchClass(int key) { return ((key % 12) + 12) % 12; }

// The chord `intervals` above `root` in inversion `inversion` (its lowest
// notes moved up an octave), as offsets above its lowest note.
std::vector<int> invert(const std::vector<int>& intervals, int inversion) {
    std::vector<int> notes;
    for (std::size_t k = 0; k < intervals.size(); ++k) {
        const std::size_t from = (k + static_cast<std::size_t>(inversion)) % intervals.size();
        notes.push_back(intervals[from] + (from < static_cast<std::size_t>(inversion) ? 12 : 0));
    }
    const int bass = notes.front();
    for (int& n : notes) n -= bass;
    return notes;
}

struct Voicing {
    std::vector<int> offsets;  // above the lowest note, rising
    int bassClass = 0;         // pitch class of the lowest note
};

// A close chord on `root`: a triad, a triad with its lowest note doubled an
// octave up, or a seventh chord, in any inversion.
Voicing closeVoicing(int root, PlanRandom& rng) {
    const int kind = rng.below(3);
    const std::vector<int>& intervals = kind == 2 ? Sevenths[rng.below(static_cast<int>(Sevenths.size()))]
                                                  : Triads[rng.below(static_cast<int>(Triads.size()))];
    const int inversion = rng.below(static_cast<int>(intervals.size()));
    Voicing v{invert(intervals, inversion), 0};
    v.bassClass = pitchClass(root + intervals[static_cast<std::size_t>(inversion)]);
    if (kind == 1) v.offsets.push_back(12);
    return v;
}

Voicing spreadVoicing(int root, PlanRandom& rng) {
    return {Spread[static_cast<std::size_t>(rng.below(static_cast<int>(Spread.size())))], pitchClass(root)};
}

// The voicing's keys with its lowest note somewhere in [lo, hi - span] on its
// pitch class; when none fits, the lowest one above lo (the top then passes
// hi by less than an octave).
std::vector<int> place(const Voicing& v, int lo, int hi, PlanRandom& rng) {
    const int top = hi - v.offsets.back();  // the highest bass that fits
    std::vector<int> basses;
    for (int k = lo; k <= top; ++k) {
        if (pitchClass(k) == v.bassClass) basses.push_back(k);
    }
    int bass = 0;
    if (!basses.empty()) {
        bass = basses[static_cast<std::size_t>(rng.below(static_cast<int>(basses.size())))];
    } else {
        bass = lo + pitchClass(v.bassClass - lo);
    }
    std::vector<int> keys;
    for (int o : v.offsets) {
        if (bass + o <= 127) keys.push_back(bass + o);
    }
    return keys;
}

int velocityAround(int base, PlanRandom& rng) { return std::clamp(base + rng.between(-8, 8), 1, 127); }

uint32_t ticksOf(double seconds, const MelodyPlan& plan) {
    return static_cast<uint32_t>(seconds / plan.secondsPerTick + 0.5);
}

// Block chords, strums and arpeggios: `entry.notes` chords in the whole range.
void planChords(const RecipeEntry& entry, uint32_t tick, PlanRandom& rng, MelodyPlan& plan) {
    int root = rng.below(12);
    for (int c = 0; c < entry.notes; ++c) {
        if (c > 0) root = pitchClass(root + rng.pick(RootSteps));
        const bool spread = entry.texture != Texture::Block && rng.below(2) == 0;
        const Voicing v = spread ? spreadVoicing(root, rng) : closeVoicing(root, rng);
        std::vector<int> keys = place(v, entry.low, entry.high, rng);
        const int base = 60 + rng.below(41);
        if (entry.texture == Texture::Arpeggio) {
            // Rising, falling, or the bass then the rest falling; each note rings to the chord's end.
            const int order = rng.below(4);
            if (order == 2) std::reverse(keys.begin(), keys.end());
            if (order == 3) std::reverse(keys.begin() + 1, keys.end());
            const uint32_t step = entry.bpm < 90 && rng.below(2) == 0 ? Eighth / 2 : Eighth;
            const uint32_t slot = step * static_cast<uint32_t>(keys.size()) + Eighth * static_cast<uint32_t>(rng.between(1, 4));
            const uint32_t end = tick + slot - Eighth * 15 / 100;
            for (std::size_t k = 0; k < keys.size(); ++k) {
                plan.notes.push_back({keys[k], velocityAround(base, rng), tick + step * static_cast<uint32_t>(k), end});
            }
            tick += slot;
            continue;
        }
        static constexpr int Beats[] = {1, 2, 2, 3, 4, 4};
        static constexpr int Shares[] = {60, 85, 85, 95};  // percent of the slot the chord sounds
        const uint32_t slot = Quarter * static_cast<uint32_t>(rng.pick(Beats));
        const uint32_t end = tick + slot * static_cast<uint32_t>(rng.pick(Shares)) / 100;
        uint32_t apart = 0;  // between strummed notes
        if (entry.texture == Texture::Strum) {
            apart = ticksOf(0.010 + 0.001 * rng.below(31), plan);
            if (rng.below(3) == 0) std::reverse(keys.begin(), keys.end());  // an up-stroke
        }
        for (std::size_t k = 0; k < keys.size(); ++k) {
            plan.notes.push_back({keys[k], velocityAround(base, rng), tick + apart * static_cast<uint32_t>(k), end});
        }
        tick += slot;
    }
}

// One voice in [lo, hi] from `tick` on: `count` notes, or (count 0) notes
// until `until`; lengths in eighths from `lengths`, small steps likelier, a
// rest now and then.
template <std::size_t N>
uint32_t planVoice(int lo, int hi, uint32_t tick, int count, uint32_t until, const int (&lengths)[N], int velocity,
                   PlanRandom& rng, MelodyPlan& plan) {
    int key = rng.between(lo, hi);
    for (int n = 0; count == 0 || n < count; ++n) {
        if (n > 0) {
            if (rng.below(8) == 0) tick += Eighth;
            key += rng.pick(Steps);
            while (key < lo) key += 12;
            while (key > hi) key -= 12;
            key = std::clamp(key, lo, hi);
        }
        const uint32_t slot = Eighth * static_cast<uint32_t>(rng.pick(lengths));
        if (count == 0 && tick + slot > until) break;
        plan.notes.push_back({key, velocityAround(velocity, rng), tick, tick + slot * 85 / 100});
        tick += slot;
    }
    return tick;
}

// `entry.notes` bars of sustained chords in the lower part of the range, a
// melody above them.
void planMelodyOverChords(const RecipeEntry& entry, uint32_t start, PlanRandom& rng, MelodyPlan& plan) {
    const int split = std::min(entry.low + 19, entry.high - 7);
    int root = rng.below(12);
    uint32_t tick = start;
    for (int bar = 0; bar < entry.notes; ++bar) {
        if (bar > 0) root = pitchClass(root + rng.pick(RootSteps));
        const std::vector<int> keys = place(closeVoicing(root, rng), entry.low, split - 1, rng);
        const int base = 50 + rng.below(31);
        for (int key : keys) plan.notes.push_back({key, velocityAround(base, rng), tick, tick + 4 * Quarter * 95 / 100});
        tick += 4 * Quarter;
    }
    planVoice(split, entry.high, start, 0, tick, Lengths, 95, rng, plan);
}

// Two independent voices: the upper one of `entry.notes` notes in the upper
// half of the range, the lower one in slower notes below it for as long.
void planTwoVoices(const RecipeEntry& entry, uint32_t start, PlanRandom& rng, MelodyPlan& plan) {
    const int mid = (entry.low + entry.high) / 2;
    const uint32_t end = planVoice(mid + 1, entry.high, start, entry.notes, 0, Lengths, 90, rng, plan);
    planVoice(entry.low, mid, start, 0, end, SlowLengths, 85, rng, plan);
}

}  // namespace

void planChordTexture(const RecipeEntry& entry, uint32_t startTick, PlanRandom& rng, MelodyPlan& plan) {
    switch (entry.texture) {
    case Texture::MelodyOverChords:
        planMelodyOverChords(entry, startTick, rng, plan);
        break;
    case Texture::TwoVoices:
        planTwoVoices(entry, startTick, rng, plan);
        break;
    default:
        planChords(entry, startTick, rng, plan);
        break;
    }
}

}  // namespace reviv::eval
