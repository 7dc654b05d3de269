// Preroll, play, pause, resume, stop, moves and the position.
#include <limits>
#include <new>
#include <thread>

#include "playback/MidiStreamPlayer.h"

namespace reviv {

namespace {

// The seek buffer's size counts its header, as the pool's block layout does.
constexpr uint32_t SeekHeaderSize = sizeof(StreamBuffer);

}  // namespace

PlayerResult MidiStreamPlayer::preroll(uint32_t startTick, uint32_t endTick) {
    Lock lk(opLock_);
    const PlayerState st = state_;
    if (st != PlayerState::Loaded && st != PlayerState::Cued) return PlayerResult::WrongState;
    return prerollLocked(startTick, endTick, &lk);
}

// Lock held. `lock` is released while an open stream gives its buffers back.
PlayerResult MidiStreamPlayer::prerollLocked(uint32_t startTick, uint32_t endTick, Lock* lock) {
    lastStopResult_ = StreamResult::Ok;
    streamFailed_ = false;
    if (lengthTicks_ == 0) return PlayerResult::Ok;
    startTick_ = startTick;
    endLimit_ = uint64_t{endTick} + 1;  // an end at 0xFFFFFFFF still plays its events

    if (stream_) {
        state_ = PlayerState::Resetting;
        stream_->reset();
        waitQueuedEmpty(lock);
        queued_ = 0;
    }
    state_ = PlayerState::Queueing;

    PlayerResult result = PlayerResult::Ok;
    if (!stream_) {
        std::unique_ptr<MidiStream> opened;
        // Whatever kept the output from opening, the device is not ready.
        if (streams_.open(deviceId_, &MidiStreamPlayer::onBufferDone, this, opened) != MidiOutResult::Ok || !opened)
            result = PlayerResult::DeviceNotReady;
        if (result == PlayerResult::Ok && opened->setTimeDivision(division_) != StreamResult::Ok) {
            opened.reset();
            result = PlayerResult::DeviceNotReady;
        }
        if (result == PlayerResult::Ok) {
            std::lock_guard sl(streamLock_);
            stream_ = std::move(opened);
            hasStream_ = true;
            queued_ = 0;  // a new stream holds nothing
        }
    }
    if (result == PlayerResult::Ok) result = prepareSnapshot();

    if (result == PlayerResult::Ok) {
        allQueued_ = false;
        while (StreamBuffer* b = popFree()) {
            const SmfResult filled = reader_->fillStreamBuffer(*b, endLimit_);
            if (filled != SmfResult::ReadOk && filled != SmfResult::EndOfData) {
                pushFree(*b);
                result = playerResultOf(filled);
                break;
            }
            StreamResult queuedResult = stream_->prepare(*b);
            if (queuedResult == StreamResult::Ok) {
                ++queued_;
                queuedResult = stream_->out(*b);
                if (queuedResult != StreamResult::Ok) --queued_;
            }
            if (queuedResult != StreamResult::Ok) {
                pushFree(*b);
                result = PlayerResult::DeviceNotReady;
                break;
            }
            if (filled == SmfResult::EndOfData) {
                allQueued_ = true;
                break;
            }
        }
    }

    if (result != PlayerResult::Ok) {
        state_ = PlayerState::Loaded;
        stopping_ = false;
        return result;
    }
    state_ = PlayerState::Cued;
    return PlayerResult::Ok;
}

// Lock held, stream open. Writes the state at startTick into the seek buffer,
// growing it up to its largest size, and queues it.
PlayerResult MidiStreamPlayer::prepareSnapshot() {
    if (seekBuffer_ == nullptr) {
        const PlayerResult r = growSeekBuffer(FirstSeekBufferSize);
        if (r != PlayerResult::Ok) return r;
    }
    SmfResult written = reader_->writeSeekState(startTick_, *seekBuffer_);
    while (written == SmfResult::OutOfMemory && seekBufferSize_ < MaxSeekBufferSize) {
        const PlayerResult r = growSeekBuffer(seekBufferSize_ * 2);
        if (r != PlayerResult::Ok) return r;
        written = reader_->writeSeekState(startTick_, *seekBuffer_);
    }
    if (written != SmfResult::ReadOk) {
        releaseSeekBuffer();
        return playerResultOf(written);
    }
    if (stream_->prepare(*seekBuffer_) != StreamResult::Ok) return PlayerResult::DeviceNotReady;
    ++queued_;
    if (stream_->out(*seekBuffer_) != StreamResult::Ok) {
        --queued_;
        return PlayerResult::DeviceNotReady;
    }
    return PlayerResult::Ok;
}

// Lock held; the seek buffer is not in a stream.
PlayerResult MidiStreamPlayer::growSeekBuffer(uint32_t size) {
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size - SeekHeaderSize]);
    if (!data) {
        releaseSeekBuffer();
        return PlayerResult::NoMemory;
    }
    seekData_ = std::move(data);
    seekHeader_ = StreamBuffer{};
    seekHeader_.data = seekData_.get();
    seekHeader_.capacity = size - SeekHeaderSize;
    seekHeader_.user = this;
    seekBuffer_ = &seekHeader_;
    seekBufferSize_ = size;
    return PlayerResult::Ok;
}

void MidiStreamPlayer::releaseSeekBuffer() {
    seekBuffer_ = nullptr;
    seekData_.reset();
    seekHeader_ = StreamBuffer{};
    seekBufferSize_ = 0;
}

PlayerResult MidiStreamPlayer::play() {
    Lock lk(opLock_);
    return playLocked();
}

PlayerResult MidiStreamPlayer::playLocked() {
    if (state_ != PlayerState::Cued) return PlayerResult::WrongState;
    if (lengthTicks_ == 0) return PlayerResult::Ok;
    state_ = PlayerState::Playing;
    return stream_->restart() == StreamResult::Ok ? PlayerResult::Ok : PlayerResult::DeviceNotReady;
}

PlayerResult MidiStreamPlayer::pause() {
    Lock lk(opLock_);
    if (state_ != PlayerState::Playing) return PlayerResult::WrongState;
    pauseLocked();
    return PlayerResult::Ok;
}

void MidiStreamPlayer::pauseLocked() {
    if (lengthTicks_ == 0) return;
    stream_->pause();
    state_ = PlayerState::Paused;
}

PlayerResult MidiStreamPlayer::resume() {
    Lock lk(opLock_);
    if (state_ != PlayerState::Paused) return PlayerResult::WrongState;
    if (lengthTicks_ != 0) {
        state_ = PlayerState::Playing;
        stream_->restart();
    }
    return PlayerResult::Ok;
}

PlayerResult MidiStreamPlayer::stop() {
    uint32_t message = 0;
    {
        Lock lk(opLock_);
        const PlayerState st = state_;
        if (st == PlayerState::Stopping) {
            // The stream is already winding down: what would follow it ends here.
            seekPending_ = false;
            streamFailed_ = false;
        } else {
            if (st != PlayerState::Playing && st != PlayerState::Paused) return PlayerResult::Ok;
            const PlayerResult r = stopStream(false, 0, message);
            if (r != PlayerResult::Ok) return r;
        }
    }
    if (message != 0) post(message);
    // The completion thread sets Loaded inside its end-of-stream work: the
    // stop is done once that work is, so that nothing reads the player as
    // busy after it.
    while (state_.load() != PlayerState::Loaded || busy_.test()) std::this_thread::yield();
    return PlayerResult::Ok;
}

PlayerResult MidiStreamPlayer::requestSeek(uint32_t tick) {
    uint32_t message = 0;
    PlayerResult result = PlayerResult::Ok;
    {
        Lock lk(opLock_);
        const PlayerState st = state_;
        if (st == PlayerState::Stopping && seekPending_)
            seekTarget_ = tick;  // the move under way goes to the newest target
        else if (st != PlayerState::Playing && st != PlayerState::Paused)
            message = PlayerMoveDoneMessage;
        else
            result = stopStream(true, tick, message);
    }
    if (message != 0) post(message);
    return result;
}

// Lock held; Playing or Paused. Stops the stream; the completion handler
// finishes once every buffer is back. A refused stop leaves playback as it was.
PlayerResult MidiStreamPlayer::stopStream(bool seeking, uint32_t tick, uint32_t& message) {
    const PlayerState previous = state_;
    state_ = PlayerState::Stopping;
    stopping_ = true;
    if (seeking) {
        seekTarget_ = tick;
        pauseAfterSeek_ = previous == PlayerState::Paused;
        seekPending_ = true;
    }
    const StreamResult r = stream_ ? stream_->stop() : StreamResult::NoStream;
    lastStopResult_ = r;
    if (r != StreamResult::Ok) {
        stopping_ = false;
        seekPending_ = false;
        state_ = previous;
        return PlayerResult::DeviceNotReady;
    }
    if (queued_ == 0) message = endOfStream();  // nothing will come back to finish it
    return PlayerResult::Ok;
}

PlayerResult MidiStreamPlayer::position(uint32_t& tick) {
    Lock lk(opLock_);
    switch (state_.load()) {
    case PlayerState::Loaded:
        tick = 0;
        return PlayerResult::Ok;
    case PlayerState::Cued:
        tick = startTick_;
        return PlayerResult::Ok;
    case PlayerState::Queueing:
    case PlayerState::Playing:
    case PlayerState::Paused: {
        uint32_t streamTicks = 0;
        if (!stream_ || stream_->position(streamTicks) != StreamResult::Ok) return PlayerResult::DeviceNotReady;
        tick = startTick_ + streamTicks;
        return PlayerResult::Ok;
    }
    default:
        return PlayerResult::WrongState;
    }
}

}  // namespace reviv
