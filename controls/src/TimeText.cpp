/*
 * Formats a millisecond count as hours:minutes:seconds.millis; 3723004 gives 01:02:03.004, and the
 * hours take more than two digits when needed.
 */
#include "controls/TimeText.h"

#include <cstdio>

namespace reviv {

TimeText timeText(uint32_t t) {
    TimeText text;
    const unsigned hours = t / 3600000u;
    const unsigned minutes = (t % 3600000u) / 60000u;
    const unsigned seconds = (t % 60000u) / 1000u;
    const unsigned millis = t % 1000u;
    const int n = std::snprintf(text.chars.data(), text.chars.size(), "%02u:%02u:%02u.%03u", hours, minutes, seconds,
                                millis);
    // A formatting error leaves an empty text.
    text.length = n < 0 ? 0 : n;
    return text;
}

}  // namespace reviv
