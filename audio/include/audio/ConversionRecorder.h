#pragma once
// The recording a WAV conversion always makes.

namespace reviv {

class ConversionRecorder {
public:
    virtual ~ConversionRecorder() = default;
    // Starts the recorder for a conversion (its clock at 0) and sets
    // `recording`. Runs before the first sample is fed.
    virtual void startRecording() = 0;
    // Clears `recording` and finishes the recording: notes found become a
    // track of a new MIDI document. Runs after the last sample, on the worker,
    // while the reader still reports fileConverting.
    virtual void finishRecording() = 0;
};

}  // namespace reviv
