#pragma once
// Mono float samples from any rate to the engine's 11025 per second, through
// the soxr library at high quality on the calling thread only, so that the
// same input always gives the same output. Sized at construction; process
// and drain allocate nothing of their own.
#include <cstddef>
#include <string>

struct soxr;

namespace reviv {

class Resampler {
public:
    static constexpr double OutputRate = 11025.0;

    explicit Resampler(double inputRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // False when the library could not be set up; failure() says why.
    bool ok() const { return resampler_ != nullptr; }
    const std::string& failure() const { return failure_; }

    // Takes up to `count` input samples and writes up to `capacity` output
    // samples. `used` tells how many inputs were taken; returns the outputs.
    size_t process(const float* in, size_t count, size_t& used, float* out, size_t capacity);
    // After the last input: the samples still inside the filter. Returns 0
    // once all are out.
    size_t drain(float* out, size_t capacity);

private:
    soxr* resampler_ = nullptr;
    std::string failure_;
};

}  // namespace reviv
