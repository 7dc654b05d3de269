// The player's life, its document and the values read across threads.
#include "playback/MidiStreamPlayer.h"

#include <new>
#include <thread>

namespace reviv {

MidiStreamPlayer::MidiStreamPlayer(MidiStreamSystem& streams, uint32_t bufferCount, uint32_t bufferSize)
    : streams_(streams), bufferCount_(bufferCount), bufferSize_(bufferSize) {}

// freeBuffers takes and releases the lock on its own, draining any open stream, so the reader is
// dropped only after no buffer can still reach the completion handler.
MidiStreamPlayer::~MidiStreamPlayer() {
    freeBuffers();
    Lock lk(opLock_);
    reader_.reset();
}

PlayerResult MidiStreamPlayer::allocateBuffers() {
    // Any open stream is drained and closed first, so no buffer of the old pool is still inside a
    // stream when the pool is replaced. The player then starts over as Closed, with no document
    // and no notify target.
    Lock lk(opLock_);
    if (stream_) {
        drainStream(lk);
        finishStreamLocked();
    }
    state_ = PlayerState::Closed;
    reader_.reset();
    freeList_ = nullptr;
    allQueued_ = stopping_ = seekPending_ = pauseAfterSeek_ = false;
    loop_ = false;
    queued_ = 0;
    notifyWindow_ = nullptr;
    lengthTicks_ = 0;
    trackCount_ = division_ = 0;
    bufferHeaders_.reset(new (std::nothrow) StreamBuffer[bufferCount_]);
    // The size_t cast keeps the product from wrapping in 32 bits; for example, 4 buffers of 65536
    // bytes need one block of 262144 bytes.
    bufferBlock_.reset(new (std::nothrow) uint8_t[size_t{bufferCount_} * bufferSize_]);
    // Either both allocations are kept or neither is, so a partial pool never exists.
    if (!bufferHeaders_ || !bufferBlock_) {
        bufferHeaders_.reset();
        bufferBlock_.reset();
        return PlayerResult::NoMemory;
    }
    // Pushing from the last index down leaves buffer 0 at the head of the free list, so popFree
    // hands the buffers out in index order.
    for (uint32_t i = bufferCount_; i-- > 0;) {
        StreamBuffer& b = bufferHeaders_[i];
        b = StreamBuffer{};
        b.data = bufferBlock_.get() + size_t{i} * bufferSize_;
        b.capacity = bufferSize_;
        // onBufferDone finds its player through this field.
        b.user = this;
        pushFree(b);
    }
    return PlayerResult::Ok;
}

void MidiStreamPlayer::freeBuffers() {
    Lock lk(opLock_);
    if (stream_) {
        drainStream(lk);
        finishStreamLocked();
    }
    // The free list is cleared before the headers it points into are freed.
    freeList_ = nullptr;
    bufferHeaders_.reset();
    bufferBlock_.reset();
    releaseSeekBuffer();
}

void MidiStreamPlayer::setNotifyWindow(PlayerNotify* target) {
    Lock lk(opLock_);
    notifyWindow_ = target;
}

void MidiStreamPlayer::setFileName(const std::string& path) {
    Lock lk(opLock_);
    fileName_ = path;
}

PlayerResult MidiStreamPlayer::loadFile() {
    Lock lk(opLock_);
    // A document can only be loaded into a Closed player; unloadFile must come first.
    if (state_ != PlayerState::Closed) return PlayerResult::WrongState;
    std::unique_ptr<SmfReader> reader;
    const SmfResult r = SmfReader::openFile(fileName_, reader);
    return adoptReader(r, reader);
}

PlayerResult MidiStreamPlayer::loadMemory(std::span<const uint8_t> bytes) {
    Lock lk(opLock_);
    if (state_ != PlayerState::Closed) return PlayerResult::WrongState;
    fileName_.clear();
    std::unique_ptr<SmfReader> reader;
    const SmfResult r = SmfReader::openMemory(bytes, reader);
    return adoptReader(r, reader);
}

// Lock held.
PlayerResult MidiStreamPlayer::adoptReader(SmfResult result, std::unique_ptr<SmfReader>& reader) {
    // An opener that reports ReadOk but yields no reader counts as BadFile. On any failure,
    // reader_, the cached info and the state stay as they were.
    if (result != SmfResult::ReadOk || !reader)
        return playerResultOf(result == SmfResult::ReadOk ? SmfResult::BadFile : result);
    reader_ = std::move(reader);
    const SmfFileInfo info = reader_->fileInfo();
    division_ = info.division;
    lengthTicks_ = info.lengthTicks;
    trackCount_ = info.trackCount;
    state_ = PlayerState::Loaded;
    return PlayerResult::Ok;
}

PlayerResult MidiStreamPlayer::addTrack(std::span<const uint8_t> trackBytes) {
    Lock lk(opLock_);
    // A track can be added only in Loaded, when no preroll is using the reader. appendTrack leaves
    // the document unchanged on failure, so the cached info then stays valid.
    if (state_ != PlayerState::Loaded) return PlayerResult::WrongState;
    const SmfResult r = reader_->appendTrack(trackBytes);
    if (r != SmfResult::ReadOk) return playerResultOf(r);
    const SmfFileInfo info = reader_->fileInfo();
    division_ = info.division;
    lengthTicks_ = info.lengthTicks;
    trackCount_ = info.trackCount;
    return PlayerResult::Ok;
}

PlayerResult MidiStreamPlayer::unloadFile() {
    Lock lk(opLock_);
    if (state_ != PlayerState::Loaded) return PlayerResult::WrongState;
    if (stream_) {
        drainStream(lk);  // buffers left in the stream by a failed preroll come home first
        // After the drain, every pool buffer is on the free list; each one and the seek buffer are
        // unprepared before the stream closes.
        for (StreamBuffer* b = freeList_; b != nullptr; b = b->next) stream_->unprepare(*b);
        if (seekBuffer_ != nullptr) stream_->unprepare(*seekBuffer_);
        finishStreamLocked();
    }
    reader_.reset();
    lengthTicks_ = 0;
    trackCount_ = division_ = 0;
    state_ = PlayerState::Closed;
    return PlayerResult::Ok;
}

void MidiStreamPlayer::finishStream() {
    Lock lk(opLock_);
    // The drain is skipped when no buffer is out in the stream.
    if (stream_ && queued_ > 0) drainStream(lk);
    finishStreamLocked();
}

// Lock held. Closes the stream (on the completion thread this is the stream
// whose callback is running) and enters Loaded; Closed stays Closed.
void MidiStreamPlayer::finishStreamLocked() {
    std::unique_ptr<MidiStream> old;
    {
        // The stream is detached under streamLock_, so sendShortMessage never sees it half-closed.
        // It is destroyed at old.reset(), outside that lock but still under opLock_.
        std::lock_guard sl(streamLock_);
        old = std::move(stream_);
        hasStream_ = false;
    }
    old.reset();
    if (reader_) state_ = PlayerState::Loaded;
    lastStopResult_ = StreamResult::Ok;
    stopping_ = false;
}

// Lock held, stream open. Returns every buffer in the stream to the pool.
void MidiStreamPlayer::drainStream(Lock& lock) {
    // In Resetting, bufferDone only returns buffers to the pool, except the seek buffer, and never
    // refills them.
    state_ = PlayerState::Resetting;
    stream_->reset();
    waitQueuedEmpty(&lock);
    queued_ = 0;
    seekPending_ = false;
    if (reader_) state_ = PlayerState::Loaded;
}

// Lock held. The completion handler needs the lock to take the buffers back,
// so the wait releases it. Inside the handler (no lock given) there is nothing
// to wait for: the handler closes its stream before it starts a new playback.
void MidiStreamPlayer::waitQueuedEmpty(Lock* lock) {
    if (lock == nullptr) return;
    // The lock is released so the completion handler can take it and decrement queued_; the loop
    // yields until every buffer is back.
    lock->unlock();
    while (queued_.load() > 0) std::this_thread::yield();
    lock->lock();
}

StreamResult MidiStreamPlayer::sendShortMessage(uint32_t word) {
    // Only streamLock_ is taken, not opLock_, so a short message need not wait for a running
    // operation; messages are sent only while Playing or Paused.
    std::lock_guard sl(streamLock_);
    const PlayerState st = state_.load();
    if (!stream_ || (st != PlayerState::Playing && st != PlayerState::Paused)) return StreamResult::NoStream;
    return stream_->sendShort(word);
}

uint32_t MidiStreamPlayer::msToTicks(uint32_t ms) const {
    Lock lk(opLock_);
    // With no document, every conversion returns 0.
    return reader_ ? reader_->msToTicks(ms) : 0;
}

uint32_t MidiStreamPlayer::msToTicksUnlimited(uint32_t ms) const {
    Lock lk(opLock_);
    return reader_ ? reader_->msToTicksUnlimited(ms) : 0;
}

uint32_t MidiStreamPlayer::ticksToMs(uint32_t ticks) const {
    Lock lk(opLock_);
    return reader_ ? reader_->ticksToMs(ticks) : 0;
}

// Lock held.
void MidiStreamPlayer::pushFree(StreamBuffer& buffer) {
    // The free list is last in, first out.
    buffer.next = freeList_;
    freeList_ = &buffer;
}

// Lock held.
StreamBuffer* MidiStreamPlayer::popFree() {
    StreamBuffer* b = freeList_;
    if (b != nullptr) {
        freeList_ = b->next;
        b->next = nullptr;
    }
    return b;
}

void MidiStreamPlayer::post(uint32_t message) {
    PlayerNotify* target;
    {
        Lock lk(opLock_);
        // The target is read under the lock but called outside it, so the window's
        // postPlayerMessage never runs while opLock_ is held.
        target = notifyWindow_;
    }
    if (target != nullptr) target->postPlayerMessage(message);
}

}  // namespace reviv
