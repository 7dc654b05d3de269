// Conversions between ticks and milliseconds through the tempo map, or through
// the frame rate of a frame-based time division.
#include <algorithm>
#include <span>

#include "TimeScale.h"
#include "playback/SmfReader.h"

namespace reviv {

namespace {

bool frameBased(uint32_t division) { return (division & 0x8000) != 0; }

// The last entry at or before `value` of a map ordered by `key`; the first
// entry always starts at tick 0 and ms 0.
const TempoMapEntry& entryAtOrBefore(std::span<const TempoMapEntry> map, uint32_t value,
                                     uint32_t TempoMapEntry::*key) {
    const auto after = std::ranges::upper_bound(map, value, {}, key);
    return after == map.begin() ? map.front() : *(after - 1);
}

}  // namespace

uint32_t SmfReader::ticksPerSecond() const {
    const auto rate = static_cast<int8_t>(division_ >> 8);
    const uint32_t framesPerSecond = rate == -29 ? 30 : static_cast<uint32_t>(-rate);
    return framesPerSecond * (division_ & 0xFF);
}

uint32_t SmfReader::ticksToMs(uint32_t ticks) const {
    ticks = std::min(ticks, lengthTicks_);
    if (frameBased(division_)) {
        const uint32_t perSecond = ticksPerSecond();
        return perSecond == 0 ? 0 : scaleTime(ticks, 1000, perSecond);
    }
    if (division_ == 0 || tempoCount_ == 0) return 0;
    const TempoMapEntry& entry = entryAtOrBefore(tempoMap(), ticks, &TempoMapEntry::tick);
    return saturatingAdd(entry.ms, scaleTime(ticks - entry.tick, entry.tempo, division_ * 1000));
}

uint32_t SmfReader::msToTicksUnlimited(uint32_t ms) const {
    if (frameBased(division_)) return scaleTime(ms, ticksPerSecond(), 1000);
    if (division_ == 0 || tempoCount_ == 0) return 0;
    const TempoMapEntry& entry = entryAtOrBefore(tempoMap(), ms, &TempoMapEntry::ms);
    return saturatingAdd(entry.tick, scaleTime(ms - entry.ms, division_ * 1000, entry.tempo));
}

uint32_t SmfReader::msToTicks(uint32_t ms) const { return std::min(msToTicksUnlimited(ms), lengthTicks_); }

}  // namespace reviv
