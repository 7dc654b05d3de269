#pragma once
// Hands captured or decoded samples to the note detector.
#include "audio/SampleSink.h"
#include "engine/NoteDetector.h"

namespace reviv {

class DetectorSink : public SampleSink {
public:
    explicit DetectorSink(NoteDetector& detector) : detector_(detector) {}
    void processSamples(const float* samples, size_t count) override { detector_.processSamples(samples, count); }
    void resetFilters() override { detector_.resetFilters(); }
    void restartCycle() override { detector_.restartCycle(); }

private:
    NoteDetector& detector_;
};

}  // namespace reviv
