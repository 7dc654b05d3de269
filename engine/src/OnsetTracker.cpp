#include "engine/OnsetTracker.h"

#include <algorithm>

namespace reviv {

namespace {
// The note's own filter and those of its 2nd, 3rd and 4th harmonics.
constexpr int ToneHarmonics[] = {0, 12, 19, 24};
// Below this share of its energy at the switch a note's rise is taken to begin.
constexpr float RiseFloor = 0.1f;
}  // namespace

void OnsetTracker::clear() {
    filled_ = 0;
    newest_ = HistorySteps - 1;
    steps_ = 0;
    startedAt_.fill(0);
}

void OnsetTracker::record(const std::array<NoteFilter, NoteCount>& notes) {
    std::array<float, NoteCount> energy;
    std::array<float, NoteCount> power;
    for (std::size_t i = 0; i < NoteCount; ++i) {
        energy[i] = notes[i].energy;
        power[i] = notes[i].power;
    }
    record(energy.data(), power.data());
}

void OnsetTracker::record(const float* energy, const float* power) {
    newest_ = newest_ + 1 == HistorySteps ? 0 : newest_ + 1;
    std::copy(energy, energy + NoteCount, energy_[static_cast<std::size_t>(newest_)].begin());
    std::copy(power, power + NoteCount, power_[static_cast<std::size_t>(newest_)].begin());
    if (filled_ < HistorySteps) ++filled_;
    ++steps_;
}

float OnsetTracker::energyAt(int i, int back) const {
    int k = newest_ - back;
    if (k < 0) k += HistorySteps;
    return energy_[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
}

// The step where the rise began: going back from the switch, the energy
// falls step by step until it stops falling (silence, the fading previous
// note, or the dip between two strokes of the same note) once it is below a
// tenth of its value at the switch; above that, a wobble of a slowly rising
// sound (bowing, breath, vibrato) does not end the walk. The sound began
// within a step around that one.
uint32_t OnsetTracker::onsetLag(int i) const {
    if (filled_ == 0) return 0;
    return riseLag(i, RiseFloor * energyAt(i, 0));
}

// Between steps the floor is a tenth of the energy now: the last recorded
// step may lie low in the rise, and a floor taken from it would let the
// walk run on through the background before the sound.
uint32_t OnsetTracker::onsetLagBetween(int i, float energyNow) const {
    if (filled_ == 0 || energyAt(i, 0) < RiseFloor * energyNow) return 0;
    return riseLag(i, RiseFloor * energyNow);
}

float OnsetTracker::powerAround(int i, int back) const {
    int k = newest_ - back;
    if (k < 0) k += HistorySteps;
    const auto& row = power_[static_cast<std::size_t>(k)];
    float p = row[static_cast<std::size_t>(i)];
    if (i > 0) p += row[static_cast<std::size_t>(i - 1)];
    if (i + 1 < NoteCount) p += row[static_cast<std::size_t>(i + 1)];
    return p;
}

float OnsetTracker::tone(int i, int back) const {
    float p = 0;
    for (int h : ToneHarmonics)
        if (i + h < NoteCount) p += powerAround(i + h, back);
    return p;
}

bool OnsetTracker::harmonicsRose(int i, int window) const {
    float top = 0;
    for (int h : ToneHarmonics)
        if (i + h < NoteCount) top = std::max(top, powerAround(i + h, 0));
    int sounding = 0;
    int rising = 0;
    for (int h : ToneHarmonics) {
        if (i + h >= NoteCount) break;
        const float now = powerAround(i + h, 0);
        if (now < 0.1f * top) continue;
        ++sounding;
        float lowest = now;
        for (int back = 1; back <= std::min(window, filled_ - 1); ++back) lowest = std::min(lowest, powerAround(i + h, back));
        if (now >= HarmonicRise * lowest) ++rising;
    }
    return 3 * rising >= 2 * sounding;
}

bool OnsetTracker::roseWithin(int i, int window, float ratio) const {
    if (filled_ == 0) return true;
    const float now = tone(i, 0);
    float lowest = now;
    for (int back = 1; back <= std::min(window, filled_ - 1); ++back) lowest = std::min(lowest, tone(i, back));
    return now >= ratio * lowest;
}

uint32_t OnsetTracker::riseLag(int i, float high) const {
    int back = 0;
    while (back + 1 < filled_ && (energyAt(i, back + 1) < energyAt(i, back) || energyAt(i, back + 1) > high)) ++back;
    return static_cast<uint32_t>(back * DecisionPeriod);
}

// The last step before the fall: going back, the energy rises until it
// stops rising.
uint32_t OnsetTracker::offsetLag(int i) const {
    if (filled_ == 0) return 0;
    int back = 0;
    while (back + 1 < filled_ && energyAt(i, back + 1) > energyAt(i, back)) ++back;
    return static_cast<uint32_t>(back * DecisionPeriod);
}

void OnsetTracker::markStart(int i) { startedAt_[static_cast<std::size_t>(i)] = steps_; }

// Going back from the last step: the lowest power of the tone within the
// window is the dip the stroke rose from; before it, within DipLookback
// steps and after the note's start, the power it fell from. Two kinds of
// stroke: a key struck again while it rings rises steeply out of its decay;
// a sound cut short and begun again (a tongue, a bow change, a consonant)
// falls into a deep dip as fast as the filters let it, and rises out of it.
// A swell, a tremolo or a vibrato does neither: it rises and falls slowly.
std::optional<uint32_t> OnsetTracker::struckAgain(int i, int window, bool rising) const {
    const int since = static_cast<int>(steps_ - startedAt_[static_cast<std::size_t>(i)]);
    const int reach = std::min(since, filled_) - 1;  // oldest step of this note's sound
    if (since < 2 * window || reach <= window) return std::nullopt;
    const float now = tone(i, 0);
    if (rising && !(now > tone(i, 1))) return std::nullopt;
    int dipAt = 1;
    for (int back = 2; back <= window; ++back)
        if (tone(i, back) < tone(i, dipAt)) dipAt = back;
    const float dip = tone(i, dipAt);
    float before = 0;
    int beforeAt = dipAt;
    for (int back = dipAt + 1; back <= std::min(reach, dipAt + DipLookback); ++back) {
        if (tone(i, back) > before) {
            before = tone(i, back);
            beforeAt = back;
        }
    }
    if (!(before > dip) || !(now >= AttackRecovery * before)) return std::nullopt;
    // What the power fell from and rose to is this note's own sound, not
    // another note's that spilled into its filters (a neighbour starting).
    if (!(energyAt(i, beforeAt) >= OwnShare * before) || !(energyAt(i, 0) >= OwnShare * now)) return std::nullopt;
    const bool struck = now >= StrikeRise * dip;
    const bool cut = now >= AttackRise * dip && before >= AttackDip * dip && dipAt + window <= reach &&
                     tone(i, dipAt + window) >= AttackFall * dip;
    if (!struck && !cut) return std::nullopt;
    if (!harmonicsRose(i, window)) return std::nullopt;
    return static_cast<uint32_t>(dipAt * DecisionPeriod);
}


}  // namespace reviv
