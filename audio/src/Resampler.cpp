#include "audio/Resampler.h"

#include <soxr.h>

namespace reviv {

Resampler::Resampler(double inputRate) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread: a conversion stays on its worker, and its result is the same every run.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    resampler_ = soxr_create(inputRate, OutputRate, 1, &error, &io, &quality, &runtime);
    if (error) {
        failure_ = error;
        if (resampler_) soxr_delete(resampler_);
        resampler_ = nullptr;
    }
}

Resampler::~Resampler() {
    if (resampler_) soxr_delete(resampler_);
}

size_t Resampler::process(const float* in, size_t count, size_t& used, float* out, size_t capacity) {
    used = 0;
    size_t written = 0;
    if (!resampler_ || count == 0) return 0;
    const soxr_error_t error = soxr_process(resampler_, in, count, &used, out, capacity, &written);
    if (error) failure_ = error;
    return written;
}

size_t Resampler::drain(float* out, size_t capacity) {
    size_t written = 0;
    if (!resampler_) return 0;
    // A null input tells the library that no more will come.
    const soxr_error_t error = soxr_process(resampler_, nullptr, 0, nullptr, out, capacity, &written);
    if (error) failure_ = error;
    return written;
}

}  // namespace reviv
