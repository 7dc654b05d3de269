#pragma once
// A peak limiter for the synthesizer's output: the gain drops at once where a
// chunk of samples would go above the ceiling, and recovers smoothly (about
// a quarter of a second from full reduction) once it is quiet again, so
// loud chords are held below full scale instead of clipping. Runs on the
// audio thread: no allocation, no lock.
#include <cstddef>

namespace reviv {

class OutputLimiter {
public:
    // `ceiling`: the highest sample magnitude let through (1.0 = full scale);
    // `sampleRate`: frames per second, for the recovery time.
    OutputLimiter(float ceiling, double sampleRate);

    // Scales `frames` interleaved frames of `channels` samples in place.
    void process(float* samples, size_t frames, int channels) noexcept;
    float gain() const noexcept { return gain_; }

private:
    float ceiling_;
    float recoveryPerFrame_;  // gain regained per frame
    float gain_ = 1.0f;
};

}  // namespace reviv
