// The detector's thread drives the sinks while the window's thread works the
// controls; both must stay race-free and never send a malformed word.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "NoteOutputFixture.h"

namespace reviv {
namespace {

class NoteOutputThreads : public test::NoteOutputFixture {};

TEST_F(NoteOutputThreads, SinksAndControlHandlersRunTogether) {
    std::atomic<bool> stop{false};
    // The detector thread flips notes under the bank's mutex and sends on or off to match each
    // flag. It steps by 37 so that consecutive calls land on scattered indexes, and it runs until
    // the main thread stops it.
    std::thread detector([&] {
        for (int step = 0; !stop.load(); ++step) {
            const int i = (step * 37) % NoteCount;
            std::lock_guard lock(bank.mutex());
            NoteFilter& n = bank.note(i);
            n.detectedOn = !n.detectedOn;
            if (n.detectedOn)
                out.noteOn(NoteEvent{.note = i});
            else
                out.noteOff(NoteEvent{.note = i});
        }
    });
    // Each round changes every control, then closes and reopens on the mapper or on device 0 or 1.
    // Every fifth round makes the player hold the device, so words go onto its stream.
    for (int round = 0; round < 60; ++round) {
        out.onMidiDeviceBoxToggled(round % 7 != 3);
        out.onChannelChanged(round % 16);
        out.onTransposeChanged(round % 25 - 12);
        out.onVolumeChanged(round % 128);
        out.onSpeakerBoxToggled(round % 2 == 0);
        out.onInstrumentChanged(round);
        // Another device chosen: closed, then opened there.
        out.closeMidiOut();
        out.setDevice(round % 3 == 0 ? MidiMapperId : round % 3 - 1);
        out.openMidiOut();
        player.playing = round % 5 == 0;
        player.stream = round % 5 == 0;
        std::lock_guard lock(bank.mutex());
        out.keyboardNoteOn(round % NoteCount);
        out.keyboardNoteOff(round % NoteCount);
    }
    stop = true;
    detector.join();

    auto words = system.shortWords();
    const auto streamed = player.sent();
    words.insert(words.end(), streamed.begin(), streamed.end());
    EXPECT_FALSE(words.empty());
    // Words from both the port and the stream may only be note-off, note-on or program change, and
    // their top byte must be zero.
    for (uint32_t w : words) {
        const uint32_t kind = w & 0xF0;
        ASSERT_TRUE(kind == 0x80 || kind == 0x90 || kind == 0xC0) << std::hex << w;
        ASSERT_EQ(w >> 24, 0u) << std::hex << w;
    }
}

TEST_F(NoteOutputThreads, OpenWaitsUntilThePlayerIsNoLongerBusy) {
    out.closeMidiOut();
    player.busyFlag = true;
    std::atomic<bool> released{false};
    // The handler sets released and then, 30 ms later, clears busy. Seeing released true once open
    // returns shows that open waited for busy to clear.
    std::thread handler([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        released = true;
        player.busyFlag = false;
    });
    out.openMidiOut();
    EXPECT_TRUE(released.load());
    EXPECT_TRUE(out.midiOutIsOpen());
    handler.join();
}

}  // namespace
}  // namespace reviv
