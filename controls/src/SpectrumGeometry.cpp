/*
 * Converts spectrum values into pixel rows. Amplitudes are rescaled from the detector's amplitude
 * scale to the panel height, then turned into bar tops clamped to -1..height or into the row of
 * the gate line.
 */
#include "controls/SpectrumGeometry.h"

#include <cmath>

namespace reviv::spectrum {

int barTop(float value, int pixelHeight) {
    // NaN, negatives and values below 1 all give the bottom row, pixelHeight.
    if (std::isnan(value) || value < 1) return pixelHeight - (value >= 0 ? static_cast<int>(value) : 0);
    // Beyond the panel's top the bar is full: no need to truncate a huge float.
    if (value >= static_cast<float>(pixelHeight) + 1) return -1;
    // Height 100, value 40.7: row 60.
    const int y = pixelHeight - static_cast<int>(value);
    return y < -1 ? -1 : y > pixelHeight ? pixelHeight : y;
}

float toPixels(float value, int amplitudeScale, int pixelHeight) {
    // Equal scales, or a non-positive scale, leave the value as it is; otherwise value 50 at scale
    // 200 on height 100 gives 25.
    if (amplitudeScale == pixelHeight || amplitudeScale <= 0) return value;
    return value * (static_cast<float>(pixelHeight) / static_cast<float>(amplitudeScale));
}

float energyValue(const NoteView& note) { return std::sqrt(note.energy); }

int gateLineRow(int gatePixels, int clientHeight, int amplitudeScale) {
    if (amplitudeScale <= 0) return clientHeight;
    const double scaled = static_cast<double>(gatePixels) * clientHeight / amplitudeScale;
    // Computed in double so the product cannot overflow int; 30 * 100 / 200 = 15 gives row 85.
    if (!(std::fabs(scaled) < 1e9)) return -1;
    return clientHeight - static_cast<int>(scaled);
}

}  // namespace reviv::spectrum
