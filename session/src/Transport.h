#pragma once
// The document's transport: Play, Pause, Stop, Loop, New, Open, the position
// slider with Home, End, Forward and Rewind, the time display's position and
// length, and playback moved to another output. The window's note output
// gives its device to the player while a file plays and takes it back after.
#include <cstdint>
#include <functional>
#include <string>

#include "DeviceChoice.h"
#include "midi/MidiRecorder.h"
#include "session/SessionState.h"

namespace reviv {

class MidiStreamPlayer;
class NoteOutput;

class Transport {
public:
    // `report` shows a message to the user; `aboutDevice` when the output
    // device is why (it could not be opened or failed while playing).
    using Report = std::function<void(const std::string& text, bool aboutDevice)>;
    Transport(MidiStreamPlayer& player, NoteOutput& output, DeviceChoice& midiOut, Report report);

    uint32_t positionMs() const { return positionMs_; }
    uint32_t lengthMs() const { return lengthMs_; }
    int slider() const { return slider_; }
    bool positionIsRecordClock() const { return recordClock_; }
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }

    // Where a recording starts: the player's own position where it has one.
    TransportPosition position(bool converting) const;

    void play();
    void pause();
    bool stop();
    // Stop, then the file closed; false when either failed (said).
    bool stopAndClose();
    // The position and length at 0, as for a new document.
    void clear();
    // Loads `path` into the player; false when it could not (said).
    bool load(const std::string& path);
    void seek(int slider);
    void step(int deltaMs);
    bool moveToDevice(int deviceId);
    // The player's message, on the session's thread.
    void playerMessage(uint32_t message);

    // The periodic step while a file plays: the position follows it.
    // True when the position shown changed.
    bool followPlayer();
    // The position is the record clock at `clockMs`; the length grows with it.
    void followRecordClock(uint32_t clockMs);
    // The time display after a recording or a disarm.
    void showRecordingResult(const RecordingResult& result);
    // A recording started: the position shows the record clock.
    void showRecordClock() { recordClock_ = true; }
    // A conversion's length is known (its end may come later).
    void setLength(uint32_t lengthMs) { lengthMs_ = lengthMs; }
    // A conversion ended: the document's length, the position at its end.
    void showDocumentEnd();

private:
    bool preroll(uint32_t startTick, uint32_t endTick);
    void startSequence();
    void moveSliderToPosition();

    MidiStreamPlayer& player_;
    NoteOutput& output_;
    DeviceChoice& midiOut_;
    Report report_;
    uint32_t positionMs_ = 0;
    uint32_t lengthMs_ = 0;
    int slider_ = 0;
    bool recordClock_ = false;
    bool loop_ = false;
    int64_t lastPolledTick_ = -1;
};

}  // namespace reviv
