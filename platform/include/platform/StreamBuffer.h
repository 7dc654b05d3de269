#pragma once
// A buffer of MIDI stream event records, as the MIDI document fills it and the
// stream layer plays it. Each record is 12 bytes: delta ticks (u32), stream id
// (u32, always 0), event word (u32: type in bits 24..31, parameter in 0..23);
// a long message's bytes follow its record, padded to a multiple of 4.
#include <cstdint>

namespace reviv {

inline constexpr uint32_t MevtShortMsg = 0x00;
inline constexpr uint32_t MevtTempo = 0x01;
inline constexpr uint32_t MevtLongMsg = 0x80;
inline constexpr uint32_t StreamRecordSize = 12;

struct StreamBuffer {
    uint8_t* data = nullptr;      // event records
    uint32_t capacity = 0;        // bytes available at data
    uint32_t bytesRecorded = 0;   // bytes of records written
    StreamBuffer* next = nullptr; // link of the owner's free list
    void* user = nullptr;         // owner of the buffer (the player)
    uint32_t flags = 0;           // stream layer's own bookkeeping (prepared, queued, done)
};

}  // namespace reviv
