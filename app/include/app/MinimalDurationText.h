#pragma once
// The rule of the Minimal Duration edit: a change of its text is taken when
// it is empty (0 ms) or exactly the decimal form of a number up to the
// largest duration whose sample count fits; otherwise the edit goes back to
// the last taken value.
#include <cstdint>
#include <optional>
#include <string>

namespace reviv {

struct MinimalDurationEdit {
    std::optional<int32_t> acceptedMs;       // the new duration, when the text is taken
    std::optional<std::string> replaceText;  // what the edit shows instead, when it must change
};

MinimalDurationEdit minimalDurationEdit(const std::string& text, int32_t storedMs);

}  // namespace reviv
