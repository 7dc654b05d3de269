// The completion handler: refills returning buffers while playing, collects
// them after the end or a stop, and carries out loops and moves.
#include <thread>

#include "playback/MidiStreamPlayer.h"

namespace reviv {

void MidiStreamPlayer::onBufferDone(StreamBuffer* buffer, void*) {
    auto* player = static_cast<MidiStreamPlayer*>(buffer->user);
    if (player != nullptr) player->bufferDone(*buffer);
}

void MidiStreamPlayer::bufferDone(StreamBuffer& buffer) {
    uint32_t message = 0;
    {
        Lock lk(opLock_);
        --queued_;
        const PlayerState st = state_;
        const bool isSeekBuffer = &buffer == seekBuffer_;
        if (st == PlayerState::Resetting || st == PlayerState::Loaded || st == PlayerState::Closed) {
            if (!isSeekBuffer) pushFree(buffer);
            return;
        }
        if (st == PlayerState::Stopping || allQueued_) {
            if (!isSeekBuffer) pushFree(buffer);
            if (stream_) stream_->unprepare(buffer);
            if (queued_ > 0) return;
            message = endOfStream();
        } else {
            // Playing normally: refill and send the buffer out again.
            const SmfResult filled = reader_->fillStreamBuffer(buffer, endLimit_);
            bool requeued = false;
            if (filled == SmfResult::ReadOk || filled == SmfResult::EndOfData) {
                if (filled == SmfResult::EndOfData) allQueued_ = true;
                ++queued_;
                requeued = stream_->out(buffer) == StreamResult::Ok;
                if (!requeued) --queued_;
            }
            if (!requeued) {
                state_ = PlayerState::Stopping;
                streamFailed_ = true;
                if (!isSeekBuffer) pushFree(buffer);
                stream_->unprepare(buffer);
                if (queued_ == 0) message = endOfStream();  // it was the last one out
            }
        }
    }
    if (message != 0) post(message);
}

// Lock held; every buffer is back. Closes the stream and, under `busy`,
// restarts a loop or carries out a move. Returns the message to post.
uint32_t MidiStreamPlayer::endOfStream() {
    while (busy_.test_and_set()) std::this_thread::yield();
    const bool wasStopping = state_ == PlayerState::Stopping;
    const bool failed = streamFailed_;
    streamFailed_ = false;
    finishStreamLocked();
    uint32_t message = 0;
    if (!wasStopping) {
        // The end of the file. A loop that cannot start again ends like playback without one.
        if (!loop_ || prerollLocked(0, lengthTicks_, nullptr) != PlayerResult::Ok || playLocked() != PlayerResult::Ok)
            message = PlayerEndMessage;
    } else if (seekPending_) {
        seekPending_ = false;
        message = PlayerMoveDoneMessage;
        const uint32_t target = seekTarget_;
        if (target > lengthTicks_) {
            // A move beyond the end leaves nothing to play.
        } else if (prerollLocked(target, lengthTicks_, nullptr) != PlayerResult::Ok) {
            message = PlayerMoveFailedMessage;
        } else if (pauseAfterSeek_) {
            // A paused move ends paused; its stream is never started, so
            // nothing sounds and the clock stays at the new position.
            state_ = PlayerState::Paused;
        } else if (playLocked() != PlayerResult::Ok) {
            message = PlayerMoveFailedMessage;
        }
    } else if (failed) {
        message = PlayerStreamFailedMessage;
    }
    busy_.clear();
    return message;
}

}  // namespace reviv
