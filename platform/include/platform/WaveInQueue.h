#pragma once
// The queue of capture buffers a wave-in device fills, shared by every
// backend: buffers fill in the order they were added, each byte of the stream
// lands in exactly one buffer, and a buffer leaves the queue when it is full
// (or on returnAll) before its owner hears of it.
//
// Threads: prepare/unprepare/add/queued may run on any thread. write() and
// returnAll() call back into the owner and must never run at the same time;
// the device serializes them (its capture lock). The queue's own mutex is
// never held while a callback runs, so callbacks may add buffers again.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/WaveIn.h"

namespace reviv {

class WaveInQueue {
public:
    WaveInResult prepare(WaveInBuffer& buffer);
    WaveInResult unprepare(WaveInBuffer& buffer);
    WaveInResult add(WaveInBuffer& buffer);
    size_t queued() const;

    // Copies `count` bytes of captured audio into the queued buffers, handing
    // each one that fills to `callback`. A null `bytes` stands for silence.
    // Bytes that find no queued buffer are lost; returns how many were.
    size_t write(const uint8_t* bytes, size_t count, WaveInDevice* device,
                 WaveInCallback* callback);

    // Hands every buffer queued at the moment of the call to `callback`, in
    // order, with the bytes it holds so far.
    void returnAll(WaveInDevice* device, WaveInCallback* callback);

private:
    // Removes the head of the queue and marks it done; null when empty.
    WaveInBuffer* popLocked();

    mutable std::mutex mutex_;
    WaveInBuffer* head_ = nullptr;
    WaveInBuffer* tail_ = nullptr;
    size_t count_ = 0;
};

}  // namespace reviv
