#pragma once
// The note output: makes detected and keyboard notes audible on the MIDI
// output device (or on the player's stream while a file plays) and on the PC
// speaker, and reports them to the recorder. It decides what a note event
// becomes: the note filter lets it through or not, the notes' MIDI words
// (NoteWords, built when transpose, channel or volume change) are sent
// unchanged, a word of 0 never; the speaker sounds the note's pitch
// (SpeakerPitches). It also keeps which keys of the on-screen keyboard are
// held.
//
// Threads: the sinks (noteOn, noteOff, notePitch, keyboardNoteOn,
// keyboardNoteOff, allNotesOff) and the members marked "held" are called
// with the note detector's lock held, by the detector on its thread or by
// the window under a lock guard. Everything else runs on the window's thread
// and takes that lock itself, and never holds it while waiting for the
// player, opening a device, sending a program change or calling the window;
// so the words, the note filter and the keyboard flags, shared with the
// sinks, are touched under the lock. Sends on the device take its own send
// lock (after the detector's lock, never before it).
//
// Pitch bend (the output controls' pitchBend): the detector's pitch reports
// become pitch bend on the note's channel through a BendLimiter, sent and
// handed to the recorder; a bent channel is centred before its next
// note-on; the bend range (registered parameter 0,0) goes out when the
// device opens, the channel changes or the option or range is set.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/NoteListener.h"
#include "engine/NoteSnapshot.h"
#include "midi/BendLimiter.h"
#include "midi/LivePlayer.h"
#include "midi/NoteBank.h"
#include "midi/NoteOutputHost.h"
#include "midi/NoteRecorder.h"
#include "midi/NoteWords.h"
#include "midi/SpeakerPitches.h"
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
    // Held: the bank's output controls were replaced (settings loaded): the
    // words and speaker pitches are built anew; nothing is sent.
    void takeControlsHeld();
    // Held: the note filter as loaded (1: the note passes); nothing is sent.
    void setNoteFilterHeld(std::span<const int32_t, NoteCount> notMuted);

    // The note filter: a note with its flag cleared is still detected but
    // never reaches the outputs or the recorder.
    bool notMuted(int note) const;
    std::array<int32_t, NoteCount> noteFilter() const;
    // Stores the note's flag; when the note is detected as sounding, it
    // sounds (flag set) or ends (flag cleared) in the same locked step.
    void setNotMuted(int note, bool notMuted);
    // The key of `note` is held on the on-screen keyboard.
    bool keyboardOn(int note) const;
    // Held: the keyboard and filter flags of every note into `out`.
    void addFlagsHeld(NoteSnapshot& out) const;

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

    // Sinks, note index 0..87; the detector's lock is held. The detector's
    // notes pass the note filter; a keyboard note sets or clears its key's flag.
    void noteOn(const NoteEvent& event) override;
    void noteOff(const NoteEvent& event) override;
    void keyboardNoteOn(int note);
    void keyboardNoteOff(int note);
    // Every note off, whatever the filter, with the words in use; the
    // keyboard's keys stay held.
    void allNotesOff();
    void armedRecordingStarted() override;
    void autoTuneProposed(int target) override;
    void notePitch(const NoteEvent& event) override;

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
    // A note already sounding in the detector, as an event of this moment.
    NoteEvent heldEvent(int note) const;
    void startNote(int note);
    void endNote(int note);
    // A detected note on or off: played and recorded.
    void playOn(const NoteEvent& event);
    void playOff(const NoteEvent& event);
    void closeMidiOutLocked();
    void offAllUnmuted();
    void onAllSounding();
    void rebuildWords();
    bool sounding(int note) const;

    NoteBank& bank_;
    MidiOutSystem& system_;
    Speaker& speaker_;
    NoteRecorder& recorder_;
    NoteOutputHost& host_;
    LivePlayer* player_;

    std::unique_ptr<MidiOutPort> midiOut_;  // replaced on the window's thread only, under the detector's lock
    // One send at a time on midiOut_. Lock order: taken alone or inside the
    // detector's lock, never around it.
    std::mutex portLock_;
    bool midiOutEnabled_ = true;
    bool speakerEnabled_ = false;
    // Under the detector's lock:
    BendLimiter bends_;
    NoteWords words_;
    SpeakerPitches pitches_;
    std::array<uint8_t, NoteCount> notMuted_;
    std::array<uint8_t, NoteCount> keyboardOn_{};
    int deviceId_ = MidiMapperId;
};

}  // namespace reviv
