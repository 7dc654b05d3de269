/*
 * Limits peaks one chunk at a time: the gain drops at once to hold the chunk's peak at the
 * ceiling, then rises linearly back toward 1, taking RecoverySeconds to go from 0 to 1.
 */
#include "platform/OutputLimiter.h"

#include <algorithm>
#include <cmath>

namespace reviv {

namespace {

constexpr double RecoverySeconds = 0.25;  // from no gain to full gain

}  // namespace

OutputLimiter::OutputLimiter(float ceiling, double sampleRate)
    : ceiling_(ceiling), recoveryPerFrame_(static_cast<float>(1.0 / (RecoverySeconds * sampleRate))) {}

void OutputLimiter::process(float* samples, size_t frames, int channels) noexcept {
    const size_t count = frames * static_cast<size_t>(channels);
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
    // The most gain this chunk allows; recovery never goes above it.
    const float allowed = peak > ceiling_ ? ceiling_ / peak : 1.0f;
    // The attack is instant, and the whole chunk is scaled by the new gain.
    if (allowed < gain_) {
        gain_ = allowed;
        for (size_t i = 0; i < count; ++i) samples[i] *= gain_;
        return;
    }
    // At full gain and within the ceiling, the chunk passes through unchanged.
    if (gain_ >= 1.0f) return;
    // From gain 0.5, 256 frames at 44100 Hz allow a rise of about 0.023, capped by what this chunk
    // permits.
    const float target = std::min(allowed, gain_ + recoveryPerFrame_ * static_cast<float>(frames));
    const float step = frames > 0 ? (target - gain_) / static_cast<float>(frames) : 0.0f;
    for (size_t f = 0; f < frames; ++f) {
        // The ramp reaches the target exactly on the chunk's last frame.
        const float g = gain_ + step * static_cast<float>(f + 1);
        for (int c = 0; c < channels; ++c) samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] *= g;
    }
    gain_ = target;
}

}  // namespace reviv
