#pragma once
// The time display's text of a time in milliseconds: hours (not limited to
// two digits), minutes, seconds and milliseconds as "%02u:%02u:%02u.%03u".
#include <array>
#include <cstdint>
#include <string_view>

namespace reviv {

struct TimeText {
    std::array<char, 24> chars{};
    int length = 0;
    std::string_view view() const { return {chars.data(), static_cast<size_t>(length)}; }
};

// Formats without allocating.
TimeText timeText(uint32_t ms);

}  // namespace reviv
