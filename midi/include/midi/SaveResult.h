#pragma once
// Whether a save wrote its file, and the message when it did not.
#include <string>

namespace reviv {

struct SaveResult {
    bool ok = false;
    std::string message;  // the stop message the window shows; empty on success
};

}  // namespace reviv
