#include "session/RecorderConversion.h"

#include <mutex>
#include <utility>

#include "session/SessionState.h"

namespace reviv {

RecorderConversion::RecorderConversion(MidiRecorder& recorder, NoteDetector& detector,
                                       std::function<void(const RecordingResult&)> onFinished)
    : recorder_(recorder), detector_(detector), onFinished_(std::move(onFinished)) {}

TransportPosition RecorderConversion::transport() const {
    TransportPosition t;
    t.fileConverting = true;  // a conversion records from clock 0 and ends with the slider at its end
    t.sliderPosition = 0;
    t.sliderMaximum = SliderMaximum;
    t.loopPressed = loopPressed_.load();
    return t;
}

void RecorderConversion::startRecording() {
    // Without its room the recorder takes no notes: the conversion runs
    // and records nothing.
    if (!recorder_.startRecording(transport())) return;
    std::lock_guard lock(detector_.mutex());
    detector_.recordLink().recording = 1;
}

void RecorderConversion::finishRecording() {
    {
        std::lock_guard lock(detector_.mutex());
        detector_.recordLink().recording = 0;
    }
    const RecordingResult result = recorder_.finishRecording(transport());
    if (onFinished_) onFinished_(result);
}

}  // namespace reviv
