#include "eval/MelodyPlan.h"

#include <algorithm>
#include <map>

#include "eval/ChordPlan.h"
#include "eval/PlanRandom.h"
#include "testsupport/SmfBuilder.h"

namespace reviv::eval {
namespace {

constexpr uint32_t Eighth = PlanDivision / 2;
// Lengths in eighths and melodic steps in semitones, small steps likelier.
constexpr int Lengths[] = {1, 2, 2, 2, 3, 4, 4, 6};
constexpr int Steps[] = {-7, -5, -4, -3, -2, -2, -1, -1, 0, 1, 1, 2, 2, 3, 4, 5, 7, 12, -12};
constexpr int MovingSteps[] = {-7, -5, -4, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 4, 5, 7, 12, -12};

uint32_t usPerQuarter(double bpm) { return static_cast<uint32_t>(60e6 / bpm + 0.5); }

int stepWithin(int key, int step, const RecipeEntry& entry) {
    int next = key + step;
    while (next < entry.low) next += 12;
    while (next > entry.high) next -= 12;
    return std::clamp(next, entry.low, entry.high);
}

void planSingleLine(const RecipeEntry& entry, uint32_t tick, PlanRandom& rng, MelodyPlan& plan) {
    int key = entry.low + rng.below(entry.high - entry.low + 1);
    for (int n = 0; n < entry.notes; ++n) {
        if (n > 0) {
            if (rng.below(8) == 0) tick += Eighth;  // a rest
            key = stepWithin(key, rng.pick(Steps), entry);
        }
        const uint32_t slot = Eighth * static_cast<uint32_t>(rng.pick(Lengths));
        // The note sounds for 85 % of its slot: a short gap before the next one.
        const uint32_t length = slot * 85 / 100;
        plan.notes.push_back({key, 70 + rng.below(41), tick, tick + length});
        tick += slot;
    }
    plan.endTick = tick + static_cast<uint32_t>(1.0 / plan.secondsPerTick);
}

// A melody where about a third of the notes strike the previous pitch again:
// after no gap at all (the key released and struck in the same instant), a
// gap of 30-60 ms, or the usual gap of 15 % of the slot. Rests come only
// before a change of pitch.
void planRepeats(const RecipeEntry& entry, uint32_t tick, PlanRandom& rng, MelodyPlan& plan) {
    struct Step {
        int key;
        uint32_t slot;
        bool rest;
        int gap;  // before a repeat: 0 none, 1 short, 2 the usual
    };
    std::vector<Step> steps;
    int key = entry.low + rng.below(entry.high - entry.low + 1);
    for (int n = 0; n < entry.notes; ++n) {
        Step s{key, Eighth * static_cast<uint32_t>(rng.pick(Lengths)), false, 2};
        if (n > 0) {
            if (rng.below(3) == 0) {
                s.gap = rng.below(3);
            } else {
                s.rest = rng.below(8) == 0;
                // A step folded back into the range can land on the same key: step again.
                int next = key;
                for (int tries = 0; next == key && tries < 16; ++tries) {
                    next = stepWithin(key, rng.pick(MovingSteps), entry);
                }
                key = next;
                s.key = key;
            }
        }
        steps.push_back(s);
    }
    const auto ticksOf = [&plan](double seconds) { return static_cast<uint32_t>(seconds / plan.secondsPerTick + 0.5); };
    for (std::size_t n = 0; n < steps.size(); ++n) {
        if (steps[n].rest) tick += Eighth;
        uint32_t length = steps[n].slot * 85 / 100;
        if (n + 1 < steps.size() && !steps[n + 1].rest && steps[n + 1].key == steps[n].key) {
            if (steps[n + 1].gap == 0) length = steps[n].slot;
            if (steps[n + 1].gap == 1) length = steps[n].slot - ticksOf(0.030 + 0.010 * rng.below(4));
        }
        plan.notes.push_back({steps[n].key, 70 + rng.below(41), tick, tick + length});
        tick += steps[n].slot;
    }
    plan.endTick = tick + static_cast<uint32_t>(1.0 / plan.secondsPerTick);
}

// Onset order, and a key struck while it still sounds ends its sounding note
// there (the same note twice at one tick is played once).
void settle(MelodyPlan& plan) {
    std::stable_sort(plan.notes.begin(), plan.notes.end(), [](const PlannedNote& a, const PlannedNote& b) {
        return a.onTick != b.onTick ? a.onTick < b.onTick : a.key < b.key;
    });
    std::map<int, std::size_t> sounding;  // key -> index of its latest note
    std::vector<PlannedNote> kept;
    for (const PlannedNote& n : plan.notes) {
        if (auto it = sounding.find(n.key); it != sounding.end() && kept[it->second].offTick > n.onTick) {
            if (kept[it->second].onTick == n.onTick) continue;
            kept[it->second].offTick = n.onTick;
        }
        sounding[n.key] = kept.size();
        kept.push_back(n);
    }
    plan.notes = std::move(kept);
    uint32_t last = 0;
    for (const PlannedNote& n : plan.notes) last = std::max(last, n.offTick);
    plan.endTick = std::max(plan.endTick, last + static_cast<uint32_t>(1.0 / plan.secondsPerTick));
}

}  // namespace

MelodyPlan planMelody(const RecipeEntry& entry) {
    MelodyPlan plan;
    // From the tempo the truth file carries, so that both agree to the tick.
    plan.secondsPerTick = static_cast<double>(usPerQuarter(entry.bpm)) / (1e6 * PlanDivision);
    PlanRandom rng(entry.seed * 7919u + 17u);
    const uint32_t start = static_cast<uint32_t>(0.5 / plan.secondsPerTick);  // half a second of silence first
    switch (entry.texture) {
    case Texture::Melody:
        planSingleLine(entry, start, rng, plan);
        return plan;
    case Texture::Repeat:
        planRepeats(entry, start, rng, plan);
        break;
    default:
        planChordTexture(entry, start, rng, plan);
        break;
    }
    settle(plan);
    return plan;
}

std::vector<uint8_t> truthFile(const RecipeEntry& entry, const MelodyPlan& plan) {
    struct Event {
        uint32_t tick;
        bool on;
        int key;
        int velocity;
    };
    std::vector<Event> events;
    for (const PlannedNote& n : plan.notes) {
        events.push_back({n.onTick, true, n.key, n.velocity});
        events.push_back({n.offTick, false, n.key, 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : !a.on && b.on;
    });
    test::TrackBuilder track;
    track.tempo(0, usPerQuarter(entry.bpm));
    track.event(0, {0xC0, static_cast<uint8_t>(entry.program)});
    uint32_t last = 0;
    for (const Event& e : events) {
        track.event(e.tick - last, {static_cast<uint8_t>(e.on ? 0x90 : 0x80), static_cast<uint8_t>(e.key),
                                    static_cast<uint8_t>(e.velocity)});
        last = e.tick;
    }
    return test::smfFile(0, PlanDivision, {track.end(plan.endTick - last)});
}

}  // namespace reviv::eval
