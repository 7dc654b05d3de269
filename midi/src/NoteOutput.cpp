/*
 * Drives the live output of detected and keyboard notes. Each note-on or note-off becomes a MIDI
 * word for an open port or the player's stream, a PC speaker tone, and a recorder call with the
 * same words. The per-note words and speaker pitches are rebuilt from the bank's output controls.
 * The flags, port and bend limiter are guarded by the bank's mutex, which the public setters and
 * queries take and the ...Held methods and note callbacks do not. The control handlers end the
 * sounding notes with the old words, change the control, rebuild, and start the notes again, so no
 * note is left under a stale key or channel.
 */
#include "midi/NoteOutput.h"

#include <optional>
#include <thread>

#include "midi/MidiOutErrors.h"
#include "midi/PitchBendWords.h"

namespace reviv {

NoteOutput::NoteOutput(NoteBank& bank, MidiOutSystem& system, Speaker& speaker, NoteRecorder& recorder,
                       NoteOutputHost& host, LivePlayer* player)
    : bank_(bank), system_(system), speaker_(speaker), recorder_(recorder), host_(host), player_(player) {
    // Every note starts unmuted.
    notMuted_.fill(1);
    std::lock_guard lock(bank_.mutex());
    rebuildWords();
}

NoteOutput::~NoteOutput() {
    std::lock_guard lock(bank_.mutex());
    // Under the bank's mutex, so no note callback sends to the port while it goes.
    midiOut_.reset();
}

void NoteOutput::setMidiOutEnabled(bool on) {
    std::lock_guard lock(bank_.mutex());
    midiOutEnabled_ = on;
}

void NoteOutput::setSpeakerEnabled(bool on) {
    std::lock_guard lock(bank_.mutex());
    speakerEnabled_ = on;
}

OutputControls NoteOutput::controls() const {
    std::lock_guard lock(bank_.mutex());
    return bank_.outputControls();
}

// Note words and speaker pitches come from the same controls and are rebuilt together.
void NoteOutput::rebuildWords() {
    const OutputControls& c = bank_.outputControls();
    words_.build(c.transpose, c.channel, c.volume);
    pitches_.build(c.transpose);
}

void NoteOutput::takeControlsHeld() { rebuildWords(); }

void NoteOutput::setNoteFilterHeld(std::span<const int32_t, NoteCount> notMuted) {
    for (int i = 0; i < NoteCount; ++i) notMuted_[i] = notMuted[i] != 0 ? 1 : 0;
}

bool NoteOutput::notMuted(int note) const {
    if (note < 0 || note >= NoteCount) return false;
    std::lock_guard lock(bank_.mutex());
    return notMuted_[note] != 0;
}

std::array<int32_t, NoteCount> NoteOutput::noteFilter() const {
    std::array<int32_t, NoteCount> flags{};
    std::lock_guard lock(bank_.mutex());
    for (int i = 0; i < NoteCount; ++i) flags[i] = notMuted_[i];
    return flags;
}

void NoteOutput::setNotMuted(int note, bool notMuted) {
    if (note < 0 || note >= NoteCount) return;
    std::lock_guard lock(bank_.mutex());
    // Nothing to do when the flag is already as asked.
    if ((notMuted_[note] != 0) == notMuted) return;
    if (notMuted) {
        notMuted_[note] = 1;
        // Unmuting a note the detector holds starts it at once, and muting one ends it, so output
        // and recording follow the filter without waiting for the detector.
        if (bank_.notes()[note].detectedOn) playOn(heldEvent(note));
    } else {
        if (bank_.notes()[note].detectedOn) playOff(heldEvent(note));
        notMuted_[note] = 0;
    }
}

bool NoteOutput::keyboardOn(int note) const {
    if (note < 0 || note >= NoteCount) return false;
    std::lock_guard lock(bank_.mutex());
    return keyboardOn_[note] != 0;
}

void NoteOutput::addFlagsHeld(NoteSnapshot& out) const {
    for (int i = 0; i < NoteCount; ++i) {
        out[i].keyboardOn = keyboardOn_[i];
        out[i].notMuted = notMuted_[i];
    }
}

// No range check: callers pass 0 to NoteCount - 1. A keyboard-held note sounds even when muted.
bool NoteOutput::sounding(int note) const {
    return (bank_.notes()[note].detectedOn && notMuted_[note]) || keyboardOn_[note];
}

// --- Sinks -----------------------------------------------------------------

bool NoteOutput::playerHoldsDevice() const {
    // While the player plays or pauses with its stream open, that stream holds the device and
    // notes go through it.
    return player_ && player_->playingOrPaused() && player_->hasOpenStream();
}

void NoteOutput::sendWord(uint32_t word) {
    if (!midiOutEnabled_ || word == 0) return;
    if (playerHoldsDevice()) {
        // A word arriving while the player is busy is dropped, not queued.
        if (!player_->busy()) player_->sendOnStream(word);
    } else if (midiOut_) {
        // portLock_ keeps sendShort apart from the port reset in closeMidiOutLocked.
        std::lock_guard port(portLock_);
        midiOut_->sendShort(word);
    }
}

void NoteOutput::startNote(int note) {
    const uint32_t onWord = words_[note].on;
    // The limiter forgets the channel's previous note; if that note was bent, a centre word goes
    // out first so the new note does not start bent.
    if (bank_.outputControls().pitchBend != 0 && onWord != 0) {
        const int channel = static_cast<int>(onWord & 0x0F);
        if (bends_.noteStarting(channel, note)) sendWord(pitchBendWord(channel, BendCentre));
    }
    sendWord(onWord);
    // Pitch 0 marks a note the speaker cannot play.
    if (speakerEnabled_ && pitches_[note] != 0) speakerTone(pitches_[note]);
}

void NoteOutput::endNote(int note) {
    sendWord(words_[note].off);
    // One tone at a time: any note-off silences it, even while others sound.
    if (speakerEnabled_) speakerOff();
}

// Only note and level are set; the rest keeps NoteEvent's defaults.
NoteEvent NoteOutput::heldEvent(int note) const {
    NoteEvent e;
    e.note = note;
    e.level = bank_.notes()[note].level;
    return e;
}

void NoteOutput::playOn(const NoteEvent& event) {
    // The recorder gets the words the device just received.
    startNote(event.note);
    recorder_.noteStarted(event, words_[event.note]);
}

void NoteOutput::playOff(const NoteEvent& event) {
    endNote(event.note);
    recorder_.noteEnded(event, words_[event.note]);
}

void NoteOutput::noteOn(const NoteEvent& event) {
    // A muted note neither sounds nor records.
    if (event.note < 0 || event.note >= NoteCount || !notMuted_[event.note]) return;
    playOn(event);
}

void NoteOutput::noteOff(const NoteEvent& event) {
    if (event.note < 0 || event.note >= NoteCount || !notMuted_[event.note]) return;
    playOff(event);
}

// The keyboard ignores the mute filter and uses the recorder's keyboard path.
void NoteOutput::keyboardNoteOn(int note) {
    if (note < 0 || note >= NoteCount) return;
    keyboardOn_[note] = 1;
    startNote(note);
    recorder_.recordKeyboardOn(note, words_[note].on);
}

void NoteOutput::keyboardNoteOff(int note) {
    if (note < 0 || note >= NoteCount) return;
    keyboardOn_[note] = 0;
    endNote(note);
    recorder_.recordKeyboardOff(note, words_[note].off);
}

void NoteOutput::allNotesOff() {
    // Ends every note, held or not: idle notes get a spare note-off word, and the recorder ignores
    // ends of notes it has not started.
    for (int i = 0; i < NoteCount; ++i) playOff(heldEvent(i));
    bank_.resetCurrentVoice();
}

void NoteOutput::armedRecordingStarted() { host_.armedRecordingStarted(); }

void NoteOutput::notePitch(const NoteEvent& event) {
    const int note = event.note;
    if (note < 0 || note >= NoteCount || !notMuted_[note]) return;
    // Bends go out only with the option on and for notes that have an on word.
    const OutputControls& controls = bank_.outputControls();
    const uint32_t onWord = words_[note].on;
    if (controls.pitchBend == 0 || onWord == 0) return;
    const int channel = static_cast<int>(onWord & 0x0F);
    // The limiter yields a value only for the channel's current note, not on its first report, and
    // only when the value changed and MinInterval has passed since the last one sent.
    const std::optional<uint32_t> value =
        bends_.report(channel, note, bendValueFor(event.cents, controls.bendRange), event.clock);
    if (!value) return;
    const uint32_t word = pitchBendWord(channel, *value);
    sendWord(word);
    // The on word lets the recorder store the key the bend refers to.
    recorder_.pitchBent(onWord, word);
}

void NoteOutput::autoTuneProposed(int target) { host_.autoTuneProposed(target); }

// Around changes of the note words: detector notes end with the old words, and onAllSounding
// restarts detector and keyboard notes with the new ones.
void NoteOutput::offAllUnmuted() {
    for (int i = 0; i < NoteCount; ++i)
        if (notMuted_[i]) playOff(heldEvent(i));
}

void NoteOutput::onAllSounding() {
    for (int i = 0; i < NoteCount; ++i)
        if (sounding(i)) playOn(heldEvent(i));
}

// --- Devices ---------------------------------------------------------------

void NoteOutput::speakerTone(unsigned hz) {
    // The timer divisor 1193181 / hz needs 16 bits: 18 Hz or less cannot sound.
    if (hz <= 18)
        speaker_.off();
    else
        speaker_.tone(hz);
}

void NoteOutput::speakerOff() { speaker_.off(); }

// Without the detector's lock: a synthesizer may take its time over a program
// change, and the detector's thread must not wait for it. Only the window's
// thread replaces the device, so it may be used here unlocked.
void NoteOutput::sendProgramChange(int channel, int program) {
    // Channel 2 and program 5 give the word 0x05C2.
    sendWord(0xC0u | (static_cast<uint32_t>(channel) & 0x0F) | ((static_cast<uint32_t>(program) & 0x7F) << 8));
}

void NoteOutput::sendBendRange(const OutputControls& controls) {
    // No bend range is sent while pitch bend is off.
    if (controls.pitchBend == 0) return;
    for (const uint32_t word : bendRangeWords(controls.channel, controls.bendRange)) sendWord(word);
}

void NoteOutput::openMidiOut() {
    if (!midiOutEnabled_) return;
    while (player_ && player_->busy()) std::this_thread::yield();
    // Only after the player has stopped being busy is it decided who holds the device.
    if (playerHoldsDevice() || midiOut_) return;

    std::unique_ptr<MidiOutPort> port;
    // Opened outside the bank's mutex; an Ok result without a port counts as a failure.
    MidiOutResult result = system_.open(deviceId_, port);
    if (result == MidiOutResult::Ok && !port) result = MidiOutResult::Failed;
    OutputControls controls;
    {
        std::lock_guard lock(bank_.mutex());
        if (result == MidiOutResult::Ok) {
            midiOut_ = std::move(port);
            bends_.clear();  // a device that opens is not bent
            controls = bank_.outputControls();
        } else {
            midiOut_.reset();
            midiOutEnabled_ = false;
        }
    }
    if (result == MidiOutResult::Ok) {
        // Sent after the lock is released, as sendProgramChange's comment explains.
        sendProgramChange(controls.channel, controls.instrument);
        sendBendRange(controls);
        return;
    }
    // A failed open has switched MIDI output off; the host hears of the change and gets the
    // message.
    host_.outputChanged();
    host_.outputFailed(std::string(midiOutOpenMessage(result)));
}

void NoteOutput::closeMidiOutLocked() {
    if (midiOut_) {
        {
            std::lock_guard port(portLock_);
            // Reset under portLock_ so no sendShort runs during it, then the port is released.
            midiOut_->reset();
        }
        midiOut_.reset();
    } else {
        // The player's stream may hold the device: end what we started on it.
        offAllUnmuted();
    }
}

void NoteOutput::closeMidiOut() {
    std::lock_guard lock(bank_.mutex());
    closeMidiOutLocked();
}

// --- Control handlers --------------------------------------------------------

void NoteOutput::onMidiDeviceBoxToggled(bool on) {
    host_.outputChanged();
    // What follows must neither sound the speaker nor record.
    const auto quietly = [this](auto&& work) {
        // Saves the speaker and recording flags, clears them for the work and restores them, so
        // replayed or ended notes are neither heard on the speaker nor recorded again.
        RecordLink& link = bank_.recordLink();
        const bool speaker = speakerEnabled_;
        const int32_t recording = link.recording;
        speakerEnabled_ = false;
        link.recording = 0;
        work();
        speakerEnabled_ = speaker;
        link.recording = recording;
    };
    if (on) {
        {
            std::lock_guard lock(bank_.mutex());
            midiOutEnabled_ = true;
        }
        // openMidiOut takes the mutex itself and may wait for the player, so it runs with the
        // mutex released.
        openMidiOut();
        std::lock_guard lock(bank_.mutex());
        quietly([this] { onAllSounding(); });  // notes already held start to sound
    } else {
        std::lock_guard lock(bank_.mutex());
        quietly([this] {
            // Enabled for a moment so the note-offs reach the device before it closes.
            midiOutEnabled_ = true;
            offAllUnmuted();
            midiOutEnabled_ = false;
            closeMidiOutLocked();
        });
    }
}

void NoteOutput::onSpeakerBoxToggled(bool on) {
    host_.outputChanged();
    std::lock_guard lock(bank_.mutex());
    speakerEnabled_ = on;
    if (!on) {
        speakerOff();
        return;
    }
    // Ascending, so the highest sounding note ends up audible.
    for (int i = 0; i < NoteCount; ++i)
        if (sounding(i) && pitches_[i] != 0) speakerTone(pitches_[i]);
}

void NoteOutput::onTransposeChanged(int value) {
    std::lock_guard lock(bank_.mutex());
    offAllUnmuted();
    // Notes end under the old key and restart under the new; a recording sees a different key word
    // and starts a new note.
    bank_.setTranspose(static_cast<int16_t>(value));
    rebuildWords();
    onAllSounding();
}

void NoteOutput::onChannelChanged(int channel) {
    OutputControls controls;
    {
        std::lock_guard lock(bank_.mutex());
        offAllUnmuted();
        bank_.setChannel(channel);
        rebuildWords();
        onAllSounding();
        controls = bank_.outputControls();
    }
    // Program and bend range for the new channel, sent outside the lock.
    sendProgramChange(channel, controls.instrument);
    sendBendRange(controls);
}

void NoteOutput::onVolumeChanged(int volume) {
    std::lock_guard lock(bank_.mutex());
    // Only the next note-ons carry the new velocity; sounding notes are not re-sent.
    bank_.setVolume(volume);
    words_.setVelocity(volume);
    // The recorder's keyboard level follows the volume.
    recorder_.volumeChanged(volume);
}

void NoteOutput::onInstrumentChanged(int program) {
    int channel = 0;
    {
        std::lock_guard lock(bank_.mutex());
        bank_.setInstrument(program);
        channel = bank_.outputControls().channel;
    }
    // Sent outside the lock.
    sendProgramChange(channel, program);
}

void NoteOutput::onPitchBendChanged(bool on) {
    OutputControls controls;
    {
        std::lock_guard lock(bank_.mutex());
        bank_.setPitchBend(on);
        // Nothing stays bent once the option is off.
        if (!on) bends_.centreAll([this](int channel) { sendWord(pitchBendWord(channel, BendCentre)); });
        controls = bank_.outputControls();
    }
    // The range goes out only if the option is now on.
    sendBendRange(controls);
}

void NoteOutput::onPitchBendRangeChanged(int semitones) {
    OutputControls controls;
    {
        std::lock_guard lock(bank_.mutex());
        bank_.setPitchBendRange(semitones);
        controls = bank_.outputControls();
    }
    // The new range reaches the device at once when pitch bend is on.
    sendBendRange(controls);
}

}  // namespace reviv
