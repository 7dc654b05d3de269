#pragma once
// A MIDI stream: stream buffers of timed event records played, in the order
// they were queued, on one MIDI output. A stream opens paused with its tick
// clock at 0; restart runs the clock, pause holds it, stop and reset return
// every queued buffer and set it back to 0.
//
// Each buffer handed to `out` comes back exactly once through the done
// callback given at open, with MhdrDone set: after it was played, or earlier
// by stop or reset. The callback runs on a notification thread of the stream
// system, never inside a call on the stream. From inside the callback the
// owner may prepare, queue and unprepare buffers and may destroy the stream.
//
// While a buffer is queued its `next` and `flags` fields belong to the stream.
// Destroying the stream closes it: playback ends, notes the stream started are
// switched off, buffers still queued are marked done without a callback, and a
// callback of this stream running on another thread is waited for.
//
// All calls may come from any thread. Results are multimedia codes.
#include <cstdint>
#include <memory>

#include "platform/StreamBuffer.h"

namespace reviv {

inline constexpr uint32_t MmsyserrNoError = 0;
inline constexpr uint32_t MmsyserrError = 1;
inline constexpr uint32_t MmsyserrInvalHandle = 5;
inline constexpr uint32_t MmsyserrNoMem = 7;
inline constexpr uint32_t MmsyserrInvalParam = 11;
inline constexpr uint32_t MidiErrUnprepared = 64;
inline constexpr uint32_t MidiErrStillPlaying = 65;

// StreamBuffer::flags bits.
inline constexpr uint32_t MhdrDone = 0x1;
inline constexpr uint32_t MhdrPrepared = 0x2;
inline constexpr uint32_t MhdrInQueue = 0x4;

inline constexpr uint32_t DefaultStreamTempo = 500000;  // microseconds per quarter note

// Called with a returned buffer and the instance value given at open.
using StreamDoneCallback = void (*)(StreamBuffer* buffer, void* instance);

class MidiStream {
public:
    virtual ~MidiStream() = default;
    // The file's division word: ticks per quarter note, or with bit 15 set a
    // negative frame rate in the high byte and ticks per frame in the low byte.
    virtual uint32_t setTimeDivision(uint32_t division) = 0;
    virtual uint32_t prepare(StreamBuffer& buffer) = 0;
    // Fails with MidiErrStillPlaying while the buffer is queued.
    virtual uint32_t unprepare(StreamBuffer& buffer) = 0;
    // Queues a prepared buffer (MidiErrUnprepared otherwise).
    virtual uint32_t out(StreamBuffer& buffer) = 0;
    virtual uint32_t restart() = 0;
    virtual uint32_t pause() = 0;
    virtual uint32_t stop() = 0;
    // The tick clock: ticks played since the last start from 0.
    virtual uint32_t position(uint32_t& ticks) = 0;
    // Stops as `stop` does and switches every note and controller off.
    virtual uint32_t reset() = 0;
    // A short message sent at once to the output behind the stream.
    virtual uint32_t sendShort(uint32_t word) = 0;
};

class MidiStreamSystem {
public:
    virtual ~MidiStreamSystem() = default;
    // Opens a paused stream on MIDI output `deviceId` (MidiOut.h numbering).
    virtual uint32_t open(int deviceId, StreamDoneCallback callback, void* instance,
                          std::unique_ptr<MidiStream>& stream) = 0;
};

}  // namespace reviv
