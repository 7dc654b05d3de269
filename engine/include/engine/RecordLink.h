#pragma once
// What the note detector shares with the recorder: the recording flags, the
// sample clock and, while a recording runs, the recorder's 88 note slots.
// The detector only advances the clock and adds levels to sounding slots; the
// recorder owns everything else. Both sides touch these fields only under the
// detector's lock (see NoteDetector), so plain fields are race-free.
#include <cstdint>

namespace reviv {

enum class SlotState : uint32_t { Idle = 0, Sounding = 1, Released = 2 };

struct NoteSlot {
    SlotState state = SlotState::Idle;
    uint32_t start = 0;     // recordClock at the note's first start
    uint32_t end = 0;       // recordClock at the note's last end
    float levelSum = 0;
    int32_t levelCount = 0;
};

struct RecordLink {
    int32_t recording = 0;
    int32_t autoRecordArmed = 0;
    uint32_t recordClock = 0;
    NoteSlot* slots = nullptr;  // 88 slots while the recorder has a table, else null
};

}  // namespace reviv
