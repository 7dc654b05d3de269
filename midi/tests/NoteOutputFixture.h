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
    void on(int i) { locked([&] { out.noteOn(i); }); }
    void off(int i) { locked([&] { out.noteOff(i); }); }
    void keyOn(int i) { locked([&] { out.keyboardNoteOn(i); }); }
    void keyOff(int i) { locked([&] { out.keyboardNoteOff(i); }); }
    template <class F>
    void locked(F f) {
        std::lock_guard lock(bank.mutex());
        f();
    }
    // Rebuilds the notes' words and pitches as the detector's set-up does.
    void rebuild(int transpose, int channel, int volume) {
        locked([&] { bank.load({transpose, channel, volume, bank.controls.instrument}); });
    }
    NoteFilter& note(int i) { return bank.notes()[i]; }

    FakeNoteBank bank;
    FakeMidiOutSystem system{{{0, "Port A"}, {5, "USB Synth"}}};
    FakeSpeaker speaker;
    FakeRecorder recorder{bank.recordLink()};
    FakeHost host;
    FakePlayer player;
    NoteOutput out{bank, system, speaker, recorder, host, &player};
};

}  // namespace reviv::test
