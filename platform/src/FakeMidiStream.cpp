/*
 * Implements the stream that FakeMidiStreamSystem hands out; it holds no state of its own and
 * reads and writes the system's fields under the system's lock. Each call that has a scripted
 * result returns that result unchanged when it is not Ok, before doing anything else. Otherwise it
 * mimics header flag bookkeeping: prepare sets Prepared, out needs Prepared and not InQueue before
 * it queues the buffer, and stop and reset move queued buffers to returned_ marked Done.
 * Destruction clears the system's stream pointer so that a later open can succeed.
 */
#include "platform/FakeMidiStream.h"

namespace reviv {

FakeMidiStream::~FakeMidiStream() {
    std::lock_guard lk(system_.lock_);
    // Buffers still queued are marked Done but dropped from both lists, so no done callback is
    // delivered for them once the stream is gone.
    for (StreamBuffer* b : system_.queue_) b->flags = (b->flags & ~MhdrInQueue) | MhdrDone;
    system_.queue_.clear();
    system_.returned_.clear();
    system_.running_ = false;
    system_.stream_ = nullptr;
}

StreamResult FakeMidiStream::setTimeDivision(uint32_t division) {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.setTimeDivision != StreamResult::Ok) return system_.results_.setTimeDivision;
    system_.division_ = division;
    return StreamResult::Ok;
}

StreamResult FakeMidiStream::prepare(StreamBuffer& buffer) {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.prepare != StreamResult::Ok) return system_.results_.prepare;
    buffer.flags |= MhdrPrepared;
    return StreamResult::Ok;
}

StreamResult FakeMidiStream::unprepare(StreamBuffer& buffer) {
    std::lock_guard lk(system_.lock_);
    if ((buffer.flags & MhdrInQueue) != 0) return StreamResult::BufferQueued;
    buffer.flags &= ~MhdrPrepared;
    return StreamResult::Ok;
}

StreamResult FakeMidiStream::out(StreamBuffer& buffer) {
    std::lock_guard lk(system_.lock_);
    // outFailsAfter lets out succeed that many more times before the scripted failure: with 2, the
    // first two calls pass and count it down to 0, and the third returns results_.out.
    if (system_.results_.out != StreamResult::Ok) {
        if (system_.results_.outFailsAfter == 0) return system_.results_.out;
        --system_.results_.outFailsAfter;
    }
    if ((buffer.flags & MhdrPrepared) == 0) return StreamResult::BufferNotPrepared;
    if ((buffer.flags & MhdrInQueue) != 0) return StreamResult::BufferQueued;
    // Done is cleared on the way in, so a buffer sent again reads as busy until it is played or
    // returned.
    buffer.flags = (buffer.flags & ~MhdrDone) | MhdrInQueue;
    system_.queue_.push_back(&buffer);
    return StreamResult::Ok;
}

StreamResult FakeMidiStream::restart() {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.restart != StreamResult::Ok) return system_.results_.restart;
    system_.running_ = true;
    return StreamResult::Ok;
}

StreamResult FakeMidiStream::pause() {
    std::lock_guard lk(system_.lock_);
    system_.running_ = false;
    return StreamResult::Ok;
}

// The caller must already hold the system lock, as stop and reset do; running stops and the
// position goes back to 0 ticks.
void FakeMidiStream::returnQueued() {
    for (StreamBuffer* b : system_.queue_) {
        b->flags = (b->flags & ~MhdrInQueue) | MhdrDone;
        system_.returned_.push_back(b);
    }
    system_.queue_.clear();
    system_.running_ = false;
    system_.ticks_ = 0;
}

StreamResult FakeMidiStream::stop() {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.stop != StreamResult::Ok) return system_.results_.stop;
    ++system_.stopCount_;
    returnQueued();
    return StreamResult::Ok;
}

StreamResult FakeMidiStream::position(uint32_t& ticks) {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.position != StreamResult::Ok) return system_.results_.position;
    ticks = system_.ticks_;
    return StreamResult::Ok;
}

// Unlike stop, reset has no scripted result and always succeeds.
StreamResult FakeMidiStream::reset() {
    std::lock_guard lk(system_.lock_);
    ++system_.resetCount_;
    returnQueued();
    return StreamResult::Ok;
}

StreamResult FakeMidiStream::sendShort(uint32_t word) {
    std::lock_guard lk(system_.lock_);
    system_.sentShort_.push_back(word);
    return StreamResult::Ok;
}

}  // namespace reviv
