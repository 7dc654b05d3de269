#pragma once
// Where an audio source (live capture or a WAV file) delivers engine samples:
// the note detector.
#include <cstddef>

namespace reviv {

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // Samples in the 16-bit scale at 11025 per second, in order, a buffer at a
    // time. Called on the capture or conversion thread; must not allocate or
    // block on I/O.
    virtual void processSamples(const float* samples, size_t count) = 0;
    // Clears the analysis state (all filters back to rest). Main thread.
    virtual void resetFilters() = 0;
    // Clears the analysis state and starts a new decision step with the next
    // sample; a WAV conversion begins with it. Main thread.
    virtual void restartCycle() = 0;
};

}  // namespace reviv
