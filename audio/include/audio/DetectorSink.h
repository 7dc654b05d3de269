#pragma once
// Hands decoded samples to the note detector, one buffer under one lock.
#include "audio/SampleSink.h"
#include "engine/NoteDetector.h"

namespace reviv {

class DetectorSink : public SampleSink {
public:
    explicit DetectorSink(NoteDetector& detector) : detector_(detector) {}
    void processSamples(const float* samples, size_t count) override { detector_.processSamples(samples, count); }

private:
    NoteDetector& detector_;
};

}  // namespace reviv
