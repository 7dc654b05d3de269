// The synthesizer's limiter: quiet sound passes untouched, loud sound is held
// below the ceiling at once, and the gain comes back once it is quiet again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/OutputLimiter.h"

namespace reviv {
namespace {

constexpr double Rate = 44100;

// `frames` stereo frames of a 440 Hz sine of `amplitude`, from frame `start`.
std::vector<float> sine(float amplitude, size_t frames, size_t start = 0) {
    std::vector<float> v(frames * 2);
    for (size_t f = 0; f < frames; ++f)
        v[2 * f] = v[2 * f + 1] = amplitude * static_cast<float>(std::sin(2 * M_PI * 440 * double(start + f) / Rate));
    return v;
}

float peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
}

TEST(OutputLimiter, QuietSoundPassesUnchanged) {
    OutputLimiter limiter(0.89f, Rate);
    for (size_t chunk = 0; chunk < 20; ++chunk) {
        std::vector<float> v = sine(0.5f, 256, chunk * 256);
        const std::vector<float> before = v;
        limiter.process(v.data(), 256, 2);
        EXPECT_EQ(v, before);
    }
}

TEST(OutputLimiter, LoudChunksStayBelowTheCeilingAndTheGainComesBack) {
    OutputLimiter limiter(0.89f, Rate);
    // Chunks of every size the sound server may ask for, three times too loud.
    size_t at = 0;
    for (size_t frames : {1u, 64u, 256u, 100u, 333u}) {
        std::vector<float> v = sine(3.0f, frames, at);
        at += frames;
        limiter.process(v.data(), frames, 2);
        EXPECT_LE(peak(v), 0.89f + 1e-6f) << frames;
    }
    EXPECT_LT(limiter.gain(), 0.5f);
    // Quiet again: a smooth way back, never above the ceiling, full gain within 0.3 s.
    float previous = limiter.gain();
    for (size_t chunk = 0; chunk < 60; ++chunk) {
        std::vector<float> v = sine(0.8f, 256, at);
        at += 256;
        limiter.process(v.data(), 256, 2);
        EXPECT_LE(peak(v), 0.89f + 1e-6f);
        EXPECT_GE(limiter.gain(), previous);
        previous = limiter.gain();
    }
    EXPECT_FLOAT_EQ(limiter.gain(), 1.0f);
}

}  // namespace
}  // namespace reviv
