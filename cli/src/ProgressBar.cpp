/*
 * Draws a one-line text progress bar. update redraws it in place with a carriage return, and
 * breakLine ends it with a newline.
 */
#include "cli/ProgressBar.h"

#include <algorithm>

namespace reviv::cli {

namespace {
constexpr int Width = 40;
}

std::string ProgressBar::render(int perMille) {
    perMille = std::clamp(perMille, 0, 1000);
    // With 40 cells, 512 per mille fills 20 of them and shows 51%.
    const int filled = perMille * Width / 1000;
    std::string text = "Converting [";
    text.append(static_cast<size_t>(filled), '#');
    text.append(static_cast<size_t>(Width - filled), '.');
    char percent[16];
    std::snprintf(percent, sizeof percent, "] %3d%%", perMille / 10);
    return text + percent;
}

void ProgressBar::update(long long done, long long total) {
    if (!enabled_ || total <= 0) return;
    const int perMille = static_cast<int>(std::clamp(done, 0LL, total) * 1000 / total);
    // The bar is redrawn only when the value changes, unless breakLine has closed the line.
    if (perMille == shown_ && lineOpen_) return;
    shown_ = perMille;
    std::fprintf(out_, "\r%s", render(perMille).c_str());
    std::fflush(out_);
    lineOpen_ = true;
}

void ProgressBar::breakLine() {
    if (!lineOpen_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    lineOpen_ = false;
}

}  // namespace reviv::cli
