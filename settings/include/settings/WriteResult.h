#pragma once
// Whether a write reached a profile or settings file, and the system's
// reason when it did not.
#include <string>

namespace reviv {

struct [[nodiscard]] WriteResult {
    bool ok = false;
    std::string reason;  // the system's words, e.g. "Permission denied"; empty when written

    explicit operator bool() const noexcept { return ok; }
};

}  // namespace reviv
