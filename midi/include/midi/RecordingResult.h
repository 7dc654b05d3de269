#pragma once
// The values a recording starts from and ends with: where the transport
// stands, and what became of the take.
#include <cstdint>

namespace reviv {

// What the window's transport shows when a recording starts or ends.
struct TransportPosition {
    bool fileConverting = false;  // a WAV conversion records (it starts at clock 0)
    int32_t sliderPosition = 0;   // position slider
    int32_t sliderMaximum = 0;
    bool loopPressed = false;     // state of the Loop button, restored to the document at the end
    // The document's position in milliseconds where the player knows it (a
    // recording then starts there exactly); -1: from the slider.
    int64_t positionMs = -1;
};

enum class RecordOutcome {
    NothingRecorded,  // no note reached the minimal duration
    Discarded,        // the document could not take a track (template failed, or it plays)
    TrackAdded,       // the recording is a new track; recordModified is set
    AddTrackFailed,   // the document refused the track and is unchanged
};

struct RecordingResult {
    RecordOutcome outcome = RecordOutcome::NothingRecorded;
    // The time display after the recording.
    int32_t lengthMs = 0;
    int32_t positionMs = 0;
    int32_t sliderPosition = 0;
    // The stop message the window shows, or null.
    const char* message() const noexcept {
        return outcome == RecordOutcome::AddTrackFailed ? "Can't add new track." : nullptr;
    }
};

}  // namespace reviv
