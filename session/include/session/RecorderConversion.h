#pragma once
// The recording of a WAV conversion, made by the MIDI recorder: it starts with
// the clock at 0 and ends with the notes as a track of a new document.
#include <atomic>
#include <functional>

#include "audio/ConversionRecorder.h"
#include "engine/NoteDetector.h"
#include "midi/MidiRecorder.h"

namespace reviv {

class RecorderConversion : public ConversionRecorder {
public:
    // onFinished receives what the time display shows after the recording
    // and the message to show, if any (on the worker thread).
    RecorderConversion(MidiRecorder& recorder, NoteDetector& detector,
                       std::function<void(const RecordingResult&)> onFinished);

    void startRecording() override;
    void finishRecording() override;

    // The state of the Loop button, given back to the document at the end.
    void setLoopPressed(bool pressed) { loopPressed_ = pressed; }

private:
    TransportPosition transport() const;

    MidiRecorder& recorder_;
    NoteDetector& detector_;
    std::function<void(const RecordingResult&)> onFinished_;
    std::atomic<bool> loopPressed_{false};
};

}  // namespace reviv
