#include "midi/BendLimiter.h"

namespace reviv {

bool BendLimiter::noteStarting(int channel, int note) {
    Channel& c = channels_[static_cast<std::size_t>(channel & 0x0F)];
    const bool bent = c.value != BendCentre;
    c.value = BendCentre;
    c.note = note;
    c.awaitingFirst = true;
    return bent;
}

std::optional<uint32_t> BendLimiter::report(int channel, int note, uint32_t value, uint32_t clock) {
    Channel& c = channels_[static_cast<std::size_t>(channel & 0x0F)];
    if (note != c.note) return std::nullopt;
    if (c.awaitingFirst) {
        // The note-on itself came at this step or just before it: one interval from here.
        c.awaitingFirst = false;
        c.clock = clock;
        return std::nullopt;
    }
    if (value == c.value || clock - c.clock < MinInterval) return std::nullopt;
    c.value = value;
    c.clock = clock;
    return value;
}

}  // namespace reviv
