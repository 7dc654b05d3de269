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
// All calls may come from any thread.
#include <cstdint>
#include <memory>

#include "platform/MidiOut.h"
#include "platform/StreamBuffer.h"

namespace reviv {

// What a call on a stream came to.
enum class StreamResult {
    Ok,
    Failed,             // for a reason none of the others names
    NoStream,           // no stream is open to take the call
    NoMemory,
    BadParameter,
    BufferNotPrepared,
    BufferQueued,       // the buffer is still in the stream
};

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
    virtual StreamResult setTimeDivision(uint32_t division) = 0;
    virtual StreamResult prepare(StreamBuffer& buffer) = 0;
    // Fails with BufferQueued while the buffer is queued.
    virtual StreamResult unprepare(StreamBuffer& buffer) = 0;
    // Queues a prepared buffer (BufferNotPrepared otherwise).
    virtual StreamResult out(StreamBuffer& buffer) = 0;
    virtual StreamResult restart() = 0;
    virtual StreamResult pause() = 0;
    virtual StreamResult stop() = 0;
    // The tick clock: ticks played since the last start from 0.
    virtual StreamResult position(uint32_t& ticks) = 0;
    // Stops as `stop` does and switches every note and controller off.
    virtual StreamResult reset() = 0;
    // A short message sent at once to the output behind the stream.
    virtual StreamResult sendShort(uint32_t word) = 0;
};

class MidiStreamSystem {
public:
    virtual ~MidiStreamSystem() = default;
    // Opens a paused stream on MIDI output `deviceId` (MidiOut.h numbering);
    // the result is that of opening the output.
    virtual MidiOutResult open(int deviceId, StreamDoneCallback callback, void* instance,
                          std::unique_ptr<MidiStream>& stream) = 0;
};

}  // namespace reviv
