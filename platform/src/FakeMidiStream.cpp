#include "platform/FakeMidiStream.h"

namespace reviv {

FakeMidiStream::~FakeMidiStream() {
    std::lock_guard lk(system_.lock_);
    for (StreamBuffer* b : system_.queue_) b->flags = (b->flags & ~MhdrInQueue) | MhdrDone;
    system_.queue_.clear();
    system_.returned_.clear();
    system_.running_ = false;
    system_.stream_ = nullptr;
}

uint32_t FakeMidiStream::setTimeDivision(uint32_t division) {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.setTimeDivision != 0) return system_.results_.setTimeDivision;
    system_.division_ = division;
    return MmsyserrNoError;
}

uint32_t FakeMidiStream::prepare(StreamBuffer& buffer) {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.prepare != 0) return system_.results_.prepare;
    buffer.flags |= MhdrPrepared;
    return MmsyserrNoError;
}

uint32_t FakeMidiStream::unprepare(StreamBuffer& buffer) {
    std::lock_guard lk(system_.lock_);
    if ((buffer.flags & MhdrInQueue) != 0) return MidiErrStillPlaying;
    buffer.flags &= ~MhdrPrepared;
    return MmsyserrNoError;
}

uint32_t FakeMidiStream::out(StreamBuffer& buffer) {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.out != 0) {
        if (system_.results_.outFailsAfter == 0) return system_.results_.out;
        --system_.results_.outFailsAfter;
    }
    if ((buffer.flags & MhdrPrepared) == 0) return MidiErrUnprepared;
    if ((buffer.flags & MhdrInQueue) != 0) return MidiErrStillPlaying;
    buffer.flags = (buffer.flags & ~MhdrDone) | MhdrInQueue;
    system_.queue_.push_back(&buffer);
    return MmsyserrNoError;
}

uint32_t FakeMidiStream::restart() {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.restart != 0) return system_.results_.restart;
    system_.running_ = true;
    return MmsyserrNoError;
}

uint32_t FakeMidiStream::pause() {
    std::lock_guard lk(system_.lock_);
    system_.running_ = false;
    return MmsyserrNoError;
}

void FakeMidiStream::returnQueued() {
    for (StreamBuffer* b : system_.queue_) {
        b->flags = (b->flags & ~MhdrInQueue) | MhdrDone;
        system_.returned_.push_back(b);
    }
    system_.queue_.clear();
    system_.running_ = false;
    system_.ticks_ = 0;
}

uint32_t FakeMidiStream::stop() {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.stop != 0) return system_.results_.stop;
    ++system_.stopCount_;
    returnQueued();
    return MmsyserrNoError;
}

uint32_t FakeMidiStream::position(uint32_t& ticks) {
    std::lock_guard lk(system_.lock_);
    if (system_.results_.position != 0) return system_.results_.position;
    ticks = system_.ticks_;
    return MmsyserrNoError;
}

uint32_t FakeMidiStream::reset() {
    std::lock_guard lk(system_.lock_);
    ++system_.resetCount_;
    returnQueued();
    return MmsyserrNoError;
}

uint32_t FakeMidiStream::sendShort(uint32_t word) {
    std::lock_guard lk(system_.lock_);
    system_.sentShort_.push_back(word);
    return MmsyserrNoError;
}

}  // namespace reviv
