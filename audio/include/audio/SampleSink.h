#pragma once
// Where an audio source delivers engine samples (16-bit scale, 11025 per
// second), a buffer at a time, in order. Implemented over the note detector.
#include <cstddef>

namespace reviv {

class SampleSink {
public:
    virtual ~SampleSink() = default;
    virtual void processSamples(const float* samples, size_t count) = 0;
};

}  // namespace reviv
