#include "midi/NoteOutput.h"

#include <optional>
#include <thread>

#include "midi/MidiOutErrors.h"
#include "midi/PitchBendWords.h"

namespace reviv {

NoteOutput::NoteOutput(NoteBank& bank, MidiOutSystem& system, Speaker& speaker, NoteRecorder& recorder,
                       NoteOutputHost& host, LivePlayer* player)
    : bank_(bank), system_(system), speaker_(speaker), recorder_(recorder), host_(host), player_(player) {}

NoteOutput::~NoteOutput() {
    std::lock_guard lock(bank_.mutex());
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

// --- Sinks -----------------------------------------------------------------

bool NoteOutput::playerHoldsDevice() const {
    return player_ && player_->playingOrPaused() && player_->hasOpenStream();
}

void NoteOutput::sendWord(uint32_t word) {
    if (!midiOutEnabled_ || word == 0) return;
    if (playerHoldsDevice()) {
        if (!player_->busy()) player_->sendOnStream(word);
    } else if (midiOut_) {
        std::lock_guard port(portLock_);
        midiOut_->sendShort(word);
    }
}

void NoteOutput::startNote(int note) {
    const NoteFilter& n = bank_.notes()[note];
    if (bank_.outputControls().pitchBend != 0 && n.noteOnMsg != 0) {
        const int channel = static_cast<int>(n.noteOnMsg & 0x0F);
        if (bends_.noteStarting(channel, note)) sendWord(pitchBendWord(channel, BendCentre));
    }
    sendWord(n.noteOnMsg);
    if (speakerEnabled_ && n.speakerFreq != 0) speakerTone(n.speakerFreq);
}

void NoteOutput::endNote(int note) {
    sendWord(bank_.notes()[note].noteOffMsg);
    // One tone at a time: any note-off silences it, even while others sound.
    if (speakerEnabled_) speakerOff();
}

void NoteOutput::noteOn(int note) {
    if (note < 0 || note >= NoteCount) return;
    startNote(note);
    recorder_.noteStarted(note);
}

void NoteOutput::noteOff(int note) {
    if (note < 0 || note >= NoteCount) return;
    endNote(note);
    recorder_.noteEnded(note);
}

void NoteOutput::keyboardNoteOn(int note) {
    if (note < 0 || note >= NoteCount) return;
    startNote(note);
    recorder_.recordKeyboardOn(note);
}

void NoteOutput::keyboardNoteOff(int note) {
    if (note < 0 || note >= NoteCount) return;
    endNote(note);
    recorder_.recordKeyboardOff(note);
}

void NoteOutput::allNotesOff() {
    for (int i = 0; i < NoteCount; ++i) noteOff(i);
    bank_.resetCurrentVoice();
}

void NoteOutput::armedRecordingStarted() { host_.armedRecordingStarted(); }

void NoteOutput::notePitch(int note, float cents, uint32_t clock) {
    if (note < 0 || note >= NoteCount) return;
    const OutputControls& controls = bank_.outputControls();
    const uint32_t onWord = bank_.notes()[note].noteOnMsg;
    if (controls.pitchBend == 0 || onWord == 0) return;
    const int channel = static_cast<int>(onWord & 0x0F);
    const std::optional<uint32_t> value =
        bends_.report(channel, note, bendValueFor(cents, controls.bendRange), clock);
    if (!value) return;
    const uint32_t word = pitchBendWord(channel, *value);
    sendWord(word);
    recorder_.pitchBent(note, word);
}

void NoteOutput::autoTuneProposed(int target) { host_.autoTuneProposed(target); }

void NoteOutput::offAllUnmuted() {
    const NoteFilter* notes = bank_.notes();
    for (int i = 0; i < NoteCount; ++i)
        if (notes[i].notMuted) noteOff(i);
}

void NoteOutput::onAllSounding() {
    const NoteFilter* notes = bank_.notes();
    for (int i = 0; i < NoteCount; ++i)
        if (sounding(notes[i])) noteOn(i);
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
    sendWord(0xC0u | (static_cast<uint32_t>(channel) & 0x0F) | ((static_cast<uint32_t>(program) & 0x7F) << 8));
}

void NoteOutput::sendBendRange(const OutputControls& controls) {
    if (controls.pitchBend == 0) return;
    for (const uint32_t word : bendRangeWords(controls.channel, controls.bendRange)) sendWord(word);
}

void NoteOutput::openMidiOut() {
    if (!midiOutEnabled_) return;
    while (player_ && player_->busy()) std::this_thread::yield();
    if (playerHoldsDevice() || midiOut_) return;

    std::unique_ptr<MidiOutPort> port;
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
        sendProgramChange(controls.channel, controls.instrument);
        sendBendRange(controls);
        return;
    }
    host_.outputChanged();
    host_.outputFailed(std::string(midiOutOpenMessage(result)));
}

void NoteOutput::closeMidiOutLocked() {
    if (midiOut_) {
        {
            std::lock_guard port(portLock_);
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
        openMidiOut();
        std::lock_guard lock(bank_.mutex());
        quietly([this] { onAllSounding(); });  // notes already held start to sound
    } else {
        std::lock_guard lock(bank_.mutex());
        quietly([this] {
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
    const NoteFilter* notes = bank_.notes();
    for (int i = 0; i < NoteCount; ++i)
        if (sounding(notes[i]) && notes[i].speakerFreq != 0) speakerTone(notes[i].speakerFreq);
}

void NoteOutput::onTransposeChanged(int value) {
    std::lock_guard lock(bank_.mutex());
    offAllUnmuted();
    bank_.setTranspose(static_cast<int16_t>(value));
    onAllSounding();
}

void NoteOutput::onChannelChanged(int channel) {
    OutputControls controls;
    {
        std::lock_guard lock(bank_.mutex());
        offAllUnmuted();
        bank_.setChannel(channel);
        onAllSounding();
        controls = bank_.outputControls();
    }
    sendProgramChange(channel, controls.instrument);
    sendBendRange(controls);
}

void NoteOutput::onVolumeChanged(int volume) {
    std::lock_guard lock(bank_.mutex());
    // Only the next note-ons carry the new velocity; sounding notes are not re-sent.
    bank_.setVolume(volume);
    recorder_.volumeChanged(volume);
}

void NoteOutput::onInstrumentChanged(int program) {
    int channel = 0;
    {
        std::lock_guard lock(bank_.mutex());
        bank_.setInstrument(program);
        channel = bank_.outputControls().channel;
    }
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
    sendBendRange(controls);
}

void NoteOutput::onPitchBendRangeChanged(int semitones) {
    OutputControls controls;
    {
        std::lock_guard lock(bank_.mutex());
        bank_.setPitchBendRange(semitones);
        controls = bank_.outputControls();
    }
    sendBendRange(controls);
}

}  // namespace reviv
