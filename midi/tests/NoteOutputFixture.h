#pragma once
#include <gtest/gtest.h>

#include "NoteOutputFakes.h"
#include "midi/NoteOutput.h"
#include "platform/FakeMidiOut.h"
#include "platform/FakeSpeaker.h"
#include "testsupport/SmfBuilder.h"

namespace reviv::test {

// A note output wired to fakes, its own port opened on the "MIDI Mapper" and
// every log cleared, ready for one scenario.
class NoteOutputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        out.openMidiOut();
        clearLogs();
    }
    void clearLogs() {
        system.clearEvents();
        speaker.clear();
        recorder.calls.clear();
        recorder.whileRecording = 0;
        player.streamWords.clear();
    }

    // Sinks run under the detector's lock, as the detector calls them.
    void on(int i) { locked([&] { out.noteOn(NoteEvent{.note = i}); }); }
    void off(int i) { locked([&] { out.noteOff(NoteEvent{.note = i}); }); }
    void keyOn(int i) { locked([&] { out.keyboardNoteOn(i); }); }
    void keyOff(int i) { locked([&] { out.keyboardNoteOff(i); }); }
    template <class F>
    void locked(F f) {
        std::lock_guard lock(bank.mutex());
        f();
    }
    // New output controls, as a settings load stores them: the output builds
    // the notes' words and pitches from them.
    void rebuild(int transpose, int channel, int volume) {
        locked([&] {
            bank.controls = {transpose, channel, volume, bank.controls.instrument};
            out.takeControlsHeld();
        });
    }
    // The note filter with the notes of `muted` muted, as a settings load sets it.
    void muteOnly(std::initializer_list<int> muted) {
        std::array<int32_t, NoteCount> flags;
        flags.fill(1);
        for (int i : muted) flags[static_cast<size_t>(i)] = 0;
        locked([&] { out.setNoteFilterHeld(flags); });
    }
    NoteFilter& note(int i) { return bank.note(i); }

    FakeNoteBank bank;
    FakeMidiOutSystem system{{{0, "Port A"}, {5, "USB Synth"}}};
    FakeSpeaker speaker;
    FakeRecorder recorder{bank.recordLink()};
    FakeHost host;
    FakePlayer player;
    NoteOutput out{bank, system, speaker, recorder, host, &player};
};

}  // namespace reviv::test
