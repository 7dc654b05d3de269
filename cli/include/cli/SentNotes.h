#pragma once
// The notes a live session sends, seen on their way to the MIDI output and
// handed to the terminal: a MIDI Out system that passes everything on to the
// real one and keeps each note-on and note-off, with the moment it was sent,
// in a bounded queue. The senders (the capture thread, the player, the
// keyboard) never wait, allocate or print; the terminal's thread takes the
// notes out and prints them. A full queue drops notes from the print only.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/MidiOut.h"

namespace reviv::cli {

struct SentNote {
    uint32_t word = 0;                          // the packed short message
    std::chrono::steady_clock::time_point when;
};

class SentNotes final : public MidiOutSystem {
public:
    explicit SentNotes(MidiOutSystem& out);

    std::vector<MidiOutDeviceInfo> ports() override { return out_.ports(); }
    MidiOutResult open(int deviceId, std::unique_ptr<MidiOutPort>& port) override;

    // Any thread: a note-on or note-off was sent. Never blocks.
    void keep(uint32_t word) noexcept;
    // One thread: the next kept note, oldest first; false when none is left.
    bool take(SentNote& note) noexcept;

private:
    static constexpr size_t Capacity = 1024;  // a power of two
    struct Cell {
        std::atomic<size_t> sequence{0};
        SentNote note;
    };

    MidiOutSystem& out_;
    std::array<Cell, Capacity> cells_;
    std::atomic<size_t> enqueue_{0};
    std::atomic<size_t> dequeue_{0};
};

}  // namespace reviv::cli
