/*
 * Keeps a first-in, first-out chain of caller-owned capture buffers, linked through their next
 * pointers and guarded by mutex_. A buffer must go through prepare before add will append it.
 * write fills the head buffer, pops it when full and hands it to the callback. returnAll hands
 * back whatever is still queued. The WaveBufferInQueue flag is set while a buffer is linked, and
 * WaveBufferDone is set once it is popped.
 */
#include "platform/WaveInQueue.h"

#include <algorithm>
#include <cstring>

namespace reviv {

WaveInResult WaveInQueue::prepare(WaveInBuffer& buffer) {
    // The null and zero-length check only reads the buffer, so it runs before the lock is taken.
    if (buffer.data == nullptr || buffer.bufferLength == 0) return WaveInResult::BadParameter;
    std::lock_guard lock(mutex_);
    buffer.flags |= WaveBufferPrepared;
    return WaveInResult::Ok;
}

WaveInResult WaveInQueue::unprepare(WaveInBuffer& buffer) {
    std::lock_guard lock(mutex_);
    // A linked buffer cannot be unprepared, because the chain still points at it.
    if (buffer.flags & WaveBufferInQueue) return WaveInResult::BuffersQueued;
    buffer.flags &= ~WaveBufferPrepared;
    return WaveInResult::Ok;
}

WaveInResult WaveInQueue::add(WaveInBuffer& buffer) {
    std::lock_guard lock(mutex_);
    if (!(buffer.flags & WaveBufferPrepared)) return WaveInResult::BufferNotPrepared;
    if (buffer.flags & WaveBufferInQueue) return WaveInResult::BuffersQueued;
    // Resetting bytesRecorded means a buffer queued again fills from its start.
    buffer.flags = (buffer.flags & ~WaveBufferDone) | WaveBufferInQueue;
    buffer.bytesRecorded = 0;
    buffer.next = nullptr;
    if (tail_ != nullptr) {
        tail_->next = &buffer;
    } else {
        head_ = &buffer;
    }
    tail_ = &buffer;
    ++count_;
    return WaveInResult::Ok;
}

size_t WaveInQueue::queued() const {
    std::lock_guard lock(mutex_);
    return count_;
}

// The caller must hold mutex_. Removing the last buffer also clears tail_, so the next add starts
// a new chain.
WaveInBuffer* WaveInQueue::popLocked() {
    WaveInBuffer* buffer = head_;
    if (buffer == nullptr) return nullptr;
    head_ = buffer->next;
    if (head_ == nullptr) tail_ = nullptr;
    buffer->next = nullptr;
    buffer->flags = (buffer->flags & ~WaveBufferInQueue) | WaveBufferDone;
    --count_;
    return buffer;
}

size_t WaveInQueue::write(const uint8_t* bytes, size_t count, WaveInDevice* device,
                          WaveInCallback* callback) {
    while (count > 0) {
        WaveInBuffer* full = nullptr;
        {
            std::lock_guard lock(mutex_);
            WaveInBuffer* buffer = head_;
            // Returns the bytes not stored. For example, writing 500 bytes with one empty 220-byte
            // buffer queued stores 220, reports that buffer as done, finds no head, and returns
            // 280.
            if (buffer == nullptr) return count;
            const size_t room = buffer->bufferLength - buffer->bytesRecorded;
            const size_t n = std::min(room, count);
            uint8_t* target = buffer->data + buffer->bytesRecorded;
            // Null bytes record silence.
            if (bytes != nullptr) {
                std::memcpy(target, bytes, n);
                bytes += n;
            } else {
                std::memset(target, 0, n);
            }
            buffer->bytesRecorded += static_cast<uint32_t>(n);
            count -= n;
            if (buffer->bytesRecorded == buffer->bufferLength) full = popLocked();
        }
        // The callback runs after the lock is released, so a callback that re-adds the buffer
        // through add takes the lock afresh.
        if (full != nullptr && callback != nullptr) callback->bufferDone(device, full);
    }
    return 0;
}

void WaveInQueue::returnAll(WaveInDevice* device, WaveInCallback* callback) {
    size_t remaining = queued();
    // Only the buffers queued now: a callback that queues a buffer again must
    // not keep the reset going forever.
    while (remaining-- > 0) {
        WaveInBuffer* buffer = nullptr;
        {
            std::lock_guard lock(mutex_);
            buffer = popLocked();
        }
        // Ends early if the buffers were taken out in the meantime.
        if (buffer == nullptr) return;
        if (callback != nullptr) callback->bufferDone(device, buffer);
    }
}

}  // namespace reviv
