#pragma once
// In-process stand-ins for the note output's neighbours: a note bank that
// keeps the detector's records and output controls, and recorders of what
// the recorder, the window and the player were told.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "midi/LivePlayer.h"
#include "midi/NoteBank.h"
#include "midi/NoteOutput.h"
#include "midi/NoteOutputHost.h"
#include "midi/NoteRecorder.h"

namespace reviv::test {

class FakeNoteBank final : public NoteBank {
public:
    std::mutex& mutex() override { return mutex_; }
    const NoteFilter* notes() override { return notes_; }
    RecordLink& recordLink() override { return link_; }
    const OutputControls& outputControls() override { return controls; }
    void setTranspose(int semitones) override { controls.transpose = semitones; }
    void setChannel(int channel) override { controls.channel = channel; }
    void setVolume(int velocity) override { controls.volume = velocity; }
    void setInstrument(int program) override { controls.instrument = program; }
    void setPitchBend(bool on) override { controls.pitchBend = on ? 1 : 0; }
    void setPitchBendRange(int semitones) override { controls.bendRange = semitones; }
    void resetCurrentVoice() override { ++voiceResets; }

    // The detector's record of note i, as the test sets it (lock held).
    NoteFilter& note(int i) { return notes_[i]; }

    OutputControls controls;
    int voiceResets = 0;

private:
    std::mutex mutex_;
    NoteFilter notes_[NoteCount];
    RecordLink link_;
};

struct RecorderCall {
    enum Kind { Started, Ended, KeyboardOn, KeyboardOff, Volume, Bend } kind;
    int value;  // the note, the volume, or a bend's whole word
    bool operator==(const RecorderCall&) const = default;
};

// Logs every call; `whileRecording` counts those made while the link's
// `recording` flag was set, which are the ones the real recorder keeps.
class FakeRecorder final : public NoteRecorder {
public:
    explicit FakeRecorder(const RecordLink& link) : link_(link) {}
    void noteStarted(const NoteEvent& e, const NoteWordPair&) override { log({RecorderCall::Started, e.note}); }
    void noteEnded(const NoteEvent& e, const NoteWordPair&) override { log({RecorderCall::Ended, e.note}); }
    void recordKeyboardOn(int note, uint32_t) override { log({RecorderCall::KeyboardOn, note}); }
    void recordKeyboardOff(int note, uint32_t) override { log({RecorderCall::KeyboardOff, note}); }
    void volumeChanged(int volume) override { calls.push_back({RecorderCall::Volume, volume}); }
    void pitchBent(uint32_t, uint32_t word) override {
        calls.push_back({RecorderCall::Bend, static_cast<int>(word)});
    }
    std::vector<RecorderCall> calls;
    int whileRecording = 0;

private:
    void log(RecorderCall call) {
        calls.push_back(call);
        whileRecording += link_.recording != 0;
    }
    const RecordLink& link_;
};

// The window: what the output reports.
class FakeHost final : public NoteOutputHost {
public:
    void outputFailed(const std::string& text) override { errors.push_back(text); }
    void outputChanged() override { ++changes; }
    void armedRecordingStarted() override { ++armedStarts; }
    void autoTuneProposed(int target) override { tunes.push_back(target); }

    std::vector<std::string> errors;
    int changes = 0;
    int armedStarts = 0;
    std::vector<int> tunes;
};

class FakePlayer final : public LivePlayer {
public:
    bool playingOrPaused() const override { return playing; }
    bool hasOpenStream() const override { return stream; }
    bool busy() const override { return busyFlag.load(); }
    void sendOnStream(uint32_t word) override {
        std::lock_guard lock(mutex);
        streamWords.push_back(word);
    }
    std::vector<uint32_t> sent() {
        std::lock_guard lock(mutex);
        return streamWords;
    }

    std::atomic<bool> playing{false};
    std::atomic<bool> stream{false};
    std::atomic<bool> busyFlag{false};
    std::mutex mutex;
    std::vector<uint32_t> streamWords;
};

}  // namespace reviv::test
