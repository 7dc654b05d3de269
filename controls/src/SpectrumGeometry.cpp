#include "controls/SpectrumGeometry.h"

#include <cmath>

namespace reviv::spectrum {

int barTop(float value, int spectrumHeight) {
    if (std::isnan(value) || value < 1) return spectrumHeight - (value >= 0 ? static_cast<int>(value) : 0);
    // Beyond the panel's top the bar is full: no need to truncate a huge float.
    if (value >= static_cast<float>(spectrumHeight) + 1) return -1;
    const int y = spectrumHeight - static_cast<int>(value);
    return y < -1 ? -1 : y > spectrumHeight ? spectrumHeight : y;
}

float energyValue(const NoteView& note) { return std::sqrt(note.energy); }

int gateLineRow(int gatePixels, int clientHeight, int spectrumHeight) {
    if (spectrumHeight <= 0) return clientHeight;
    const double scaled = static_cast<double>(gatePixels) * clientHeight / spectrumHeight;
    if (!(std::fabs(scaled) < 1e9)) return -1;
    return clientHeight - static_cast<int>(scaled);
}

}  // namespace reviv::spectrum
