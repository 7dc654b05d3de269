// Opening and closing the output, and the handlers that switch it.
#include <gtest/gtest.h>

#include "NoteOutputFixture.h"

namespace reviv {
namespace {

using test::noteOffWord;
using test::noteOnWord;

using test::FakeHost;
using test::FakeNoteBank;
using test::FakePlayer;
using test::FakeRecorder;
using Kind = FakeMidiEvent::Kind;

// A fresh note output, not opened yet.
struct Wiring {
    // Unlike the fixture, nothing is opened here, so the first open in a test is the one that
    // fails.
    FakeNoteBank bank;
    FakeMidiOutSystem system{{{0, "Port A"}, {5, "USB Synth"}}};
    FakeSpeaker speaker;
    FakeRecorder recorder{bank.recordLink()};
    FakeHost host;
    FakePlayer player;
    NoteOutput out{bank, system, speaker, recorder, host, &player};
};

TEST(MidiOutOpen, FailureTurnsOutputOffAndShowsTheResultsMessage) {
    const std::pair<MidiOutResult, const char*> cases[] = {
        {MidiOutResult::NoSuchDevice, "midiOutOpen: The specified device identifier is out of range."},
        {MidiOutResult::DeviceBusy, "midiOutOpen: The specified resource is already allocated."},
        {MidiOutResult::NoPort, "midiOutOpen: No MIDI port was found."},
        {MidiOutResult::Failed, "midiOutOpen: Error."},
    };
    // Each failing result gets fresh wiring, so errors, counters and events start from zero.
    for (const auto& [result, text] : cases) {
        SCOPED_TRACE(text);
        Wiring w;
        w.system.failOpen(MidiMapperId, result);
        w.out.openMidiOut();
        EXPECT_EQ(w.host.errors, std::vector<std::string>{text});
        EXPECT_GT(w.host.changes, 0);
        EXPECT_FALSE(w.out.midiOutEnabled());
        EXPECT_FALSE(w.out.midiOutIsOpen());
        // Later notes are not sent, and a later open does not retry.
        w.system.failOpen(MidiMapperId, MidiOutResult::Ok);
        w.out.openMidiOut();
        {
            std::lock_guard lock(w.bank.mutex());
            w.out.noteOn(NoteEvent{.note = 47});
        }
        // The open count stays 0 although the system would now accept an open, since the failed
        // open left the output switched off.
        EXPECT_EQ(w.system.openCount(), 0);
        EXPECT_TRUE(w.system.events().empty());
    }
}

class MidiOutDevice : public test::NoteOutputFixture {};

TEST_F(MidiOutDevice, OpenDoesNothingWhileOpenOrWhileThePlayerHoldsTheDevice) {
    out.openMidiOut();
    EXPECT_EQ(system.openCount(), 1);
    out.closeMidiOut();
    // While the player is playing on an open stream, it holds the device, so the open count stays
    // at 1 and the port stays closed.
    player.playing = true;
    player.stream = true;
    out.openMidiOut();
    EXPECT_EQ(system.openCount(), 1);
    EXPECT_FALSE(out.midiOutIsOpen());
}

TEST_F(MidiOutDevice, OpenSendsTheSelectedProgramOnTheSelectedChannel) {
    out.closeMidiOut();
    locked([&] { bank.controls = {.channel = 4, .instrument = 33}; });
    system.clearEvents();
    out.openMidiOut();
    // A program change packs status 0xC0 plus channel 4 in the low byte and program 33 in the next
    // byte.
    EXPECT_EQ(system.shortWords(), std::vector<uint32_t>{0xC4u | (33u << 8)});
}

TEST_F(MidiOutDevice, CloseResetsThenClosesAnOpenDevice) {
    // Even with note 40 detected, closing an open device sends only reset and close, and tells the
    // recorder nothing.
    locked([&] { note(40).detectedOn = 1; });
    out.closeMidiOut();
    const auto events = system.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Reset);
    EXPECT_EQ(events[1].kind, Kind::Close);
    EXPECT_EQ(system.openPorts(), 0);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(MidiOutDevice, CloseWhileThePlayerHoldsTheDeviceEndsUnmutedNotesOnItsStream) {
    out.closeMidiOut();
    player.playing = true;
    player.stream = true;
    std::array<int32_t, NoteCount> flags{};
    // Only notes 10 and 20 are unmuted, and neither is detected. Both still get note-offs at keys
    // 32 and 42 (index plus 22) on the player's stream, while the device sees no event.
    flags[10] = flags[20] = 1;
    locked([&] { out.setNoteFilterHeld(flags); });
    clearLogs();
    out.closeMidiOut();
    EXPECT_EQ(player.sent(), (std::vector<uint32_t>{noteOffWord(32), noteOffWord(42)}));
    EXPECT_TRUE(system.events().empty());
}

TEST_F(MidiOutDevice, NotesGoOnTheStreamDuringPlaybackAndOnTheDeviceAfterItIsReopened) {
    out.closeMidiOut();  // before preroll
    player.playing = true;
    player.stream = true;
    on(47);
    EXPECT_EQ(player.sent(), std::vector<uint32_t>{noteOnWord(69)});
    player.playing = false;  // stopped: the stream is closed and the device reopened
    player.stream = false;
    out.openMidiOut();
    system.clearEvents();
    off(47);
    EXPECT_EQ(system.shortWords(), std::vector<uint32_t>{noteOffWord(69)});
    // The stream keeps only the earlier note-on, because the note-off went to the reopened device.
    EXPECT_EQ(player.sent().size(), 1u);
}

class MidiDeviceBox : public test::NoteOutputFixture {
protected:
    void SetUp() override {
        NoteOutputFixture::SetUp();
        std::array<int32_t, NoteCount> flags{};
        // Notes 0 to 49, except 41, are unmuted; every note from 50 on stays muted because the
        // flags start at zero.
        for (int i = 0; i < 50; ++i) flags[static_cast<size_t>(i)] = i != 41;
        locked([&] {
            note(40).detectedOn = 1;
            note(41).detectedOn = 1;
            out.setNoteFilterHeld(flags);
            out.keyboardNoteOn(42);
            // The recording flag is set so the tests can show that the box handlers neither record
            // notes nor clear the flag.
            bank.recordLink().recording = 1;
        });
        out.setSpeakerEnabled(true);
        clearLogs();
    }
};

TEST_F(MidiDeviceBox, TurnedOffEndsUnmutedNotesThenClosesWithoutSpeakerOrRecorder) {
    out.onMidiDeviceBoxToggled(false);
    std::vector<uint32_t> expected;
    // Turning the box off ends every unmuted note, detected or not, at its index plus 22, before
    // the reset and close.
    for (int i = 0; i < 50; ++i)
        if (i != 41) expected.push_back(noteOffWord(i + 22));
    EXPECT_EQ(system.shortWords(), expected);
    const auto events = system.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].kind, Kind::Reset);
    EXPECT_EQ(events.back().kind, Kind::Close);
    EXPECT_TRUE(speaker.calls().empty());
    EXPECT_EQ(recorder.whileRecording, 0);
    EXPECT_FALSE(out.midiOutEnabled());
    EXPECT_TRUE(out.speakerEnabled());
    EXPECT_EQ(bank.recordLink().recording, 1);
}

TEST_F(MidiDeviceBox, TurnedOnOpensAndSoundsHeldNotesWithoutSpeakerOrRecorder) {
    out.onMidiDeviceBoxToggled(false);
    clearLogs();
    out.onMidiDeviceBoxToggled(true);
    // Reopening sends the program for channel 0 and instrument 0. It then sounds only the unmuted
    // sounding notes: detected 40 as 62 and keyboard note 42 as 64. Muted note 41 stays silent.
    EXPECT_EQ(system.shortWords(), (std::vector<uint32_t>{0xC0u, noteOnWord(62), noteOnWord(64)}));
    EXPECT_TRUE(speaker.calls().empty());
    EXPECT_EQ(recorder.whileRecording, 0);
    EXPECT_TRUE(out.midiOutEnabled());
    EXPECT_TRUE(out.speakerEnabled());
    EXPECT_EQ(bank.recordLink().recording, 1);
}

TEST_F(MidiDeviceBox, TurnedOnWithAFailingDeviceEndsUnchecked) {
    out.onMidiDeviceBoxToggled(false);
    system.failOpen(MidiMapperId, MidiOutResult::NoPort);
    clearLogs();
    out.onMidiDeviceBoxToggled(true);
    EXPECT_FALSE(out.midiOutEnabled());
    // The box ends unchecked with the open's message shown, and no word or reset reaches the
    // system.
    EXPECT_EQ(host.errors, std::vector<std::string>{"midiOutOpen: No MIDI port was found."});
    EXPECT_TRUE(system.events().empty());
}

}  // namespace
}  // namespace reviv
