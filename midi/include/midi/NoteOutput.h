#pragma once
// The note output: makes detected and keyboard notes audible on the MIDI
// output device (or on the player's stream while a file plays) and on the PC
// speaker, and reports them to the recorder. It sends each note's precomputed
// words unchanged and never sends a word of 0.
//
// Threads: the sinks (noteOn, noteOff, keyboardNoteOn, keyboardNoteOff,
// allNotesOff) are called with the note detector's lock held, by the
// detector on its thread or by the window under a lock guard. Everything
// else runs on the window's thread and takes that lock itself, and never
// holds it while waiting for the player, opening a device, sending a program
// change or calling the window; so the only state shared with the sinks is
// touched under the lock. Sends on the device take its own send lock.
//
// Pitch bend (the output controls' pitchBend): the detector's pitch reports
// become pitch bend on the note's channel through a BendLimiter, sent and
// handed to the recorder; a bent channel is centred before its next
// note-on; the bend range (registered parameter 0,0) goes out when the
// device opens, the channel changes or the option or range is set.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/NoteListener.h"
#include "midi/BendLimiter.h"
#include "midi/LivePlayer.h"
#include "midi/NoteBank.h"
#include "midi/NoteOutputHost.h"
#include "midi/NoteRecorder.h"
#include "platform/MidiOut.h"
#include "platform/Speaker.h"

namespace reviv {

class NoteOutput final : public NoteListener {
public:
    // `player` may be null: no file is ever played.
    NoteOutput(NoteBank& bank, MidiOutSystem& system, Speaker& speaker, NoteRecorder& recorder,
               NoteOutputHost& host, LivePlayer* player);
    ~NoteOutput() override;
    NoteOutput(const NoteOutput&) = delete;
    NoteOutput& operator=(const NoteOutput&) = delete;

    // Values restored from the settings; nothing is sent or opened.
    void setMidiOutEnabled(bool on);
    void setSpeakerEnabled(bool on);

    bool midiOutEnabled() const { return midiOutEnabled_; }
    bool speakerEnabled() const { return speakerEnabled_; }
    bool midiOutIsOpen() const { return midiOut_ != nullptr; }
    // The bank's output controls, read under its lock (so never with it held).
    OutputControls controls() const;
    int transpose() const { return controls().transpose; }
    int channel() const { return controls().channel; }
    int volume() const { return controls().volume; }
    int instrument() const { return controls().instrument; }
    // The device openMidiOut opens (MidiOut.h numbering).
    void setDevice(int deviceId) { deviceId_ = deviceId; }
    int deviceId() const { return deviceId_; }

    // Sinks, note index 0..87; the detector's lock is held.
    void noteOn(int note) override;
    void noteOff(int note) override;
    void keyboardNoteOn(int note);
    void keyboardNoteOff(int note);
    void allNotesOff();
    void armedRecordingStarted() override;
    void autoTuneProposed(int target) override;
    void notePitch(int note, float cents, uint32_t clock) override;

    // Device operations.
    void openMidiOut();
    void closeMidiOut();
    // Window's thread, without the detector's lock.
    void sendProgramChange(int channel, int program);
    void speakerTone(unsigned hz);
    void speakerOff();
    // The file's stream holds the device (a file plays or pauses on it).
    bool playerHoldsDevice() const;

    // Control handlers.
    void onMidiDeviceBoxToggled(bool on);
    void onSpeakerBoxToggled(bool on);
    void onTransposeChanged(int value);
    void onChannelChanged(int channel);
    void onVolumeChanged(int volume);
    void onInstrumentChanged(int program);
    // Pitch bend on or off (off centres every bent channel), and its range in semitones.
    void onPitchBendChanged(bool on);
    void onPitchBendRangeChanged(int semitones);

private:
    void sendWord(uint32_t word);
    // The bend range on the controls' channel when they have pitch bend on;
    // without the detector's lock.
    void sendBendRange(const OutputControls& controls);
    void startNote(int note);
    void endNote(int note);
    void closeMidiOutLocked();
    void offAllUnmuted();
    void onAllSounding();
    bool sounding(const NoteFilter& n) const { return (n.detectedOn && n.notMuted) || n.keyboardOn; }

    NoteBank& bank_;
    MidiOutSystem& system_;
    Speaker& speaker_;
    NoteRecorder& recorder_;
    NoteOutputHost& host_;
    LivePlayer* player_;

    std::unique_ptr<MidiOutPort> midiOut_;  // replaced on the window's thread only, under the detector's lock
    std::mutex portLock_;                   // one send at a time on midiOut_
    bool midiOutEnabled_ = true;
    bool speakerEnabled_ = false;
    BendLimiter bends_;  // under the detector's lock
    int deviceId_ = MidiMapperId;
};

}  // namespace reviv
