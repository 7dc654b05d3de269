#pragma once
// A one-line progress bar on a terminal, redrawn only when its text changes.
#include <cstdio>
#include <string>

namespace reviv::cli {

class ProgressBar {
public:
    // Draws on `out` only when enabled (standard error is a terminal).
    ProgressBar(std::FILE* out, bool enabled) : out_(out), enabled_(enabled) {}

    // Shows `done` of `total` (milliseconds of audio); total 0 shows nothing.
    void update(long long done, long long total);
    // Ends the bar's line so that other text starts on a fresh line.
    void breakLine();

    // The text of the bar for a fraction in per mille (0..1000).
    static std::string render(int perMille);

private:
    std::FILE* out_;
    bool enabled_;
    bool lineOpen_ = false;
    int shown_ = -1;
};

}  // namespace reviv::cli
