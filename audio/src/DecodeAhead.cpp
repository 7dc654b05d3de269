/*
 * Runs a frame source on its own thread into a ring of BlockCount blocks, so decoding works ahead
 * of the converter. next hands out the block at head_ and holds it until the following call, so
 * run cannot refill that slot in the meantime. When the thread cannot be created, next calls the
 * source itself into the first block.
 */
#include "DecodeAhead.h"

#include <algorithm>
#include <system_error>

namespace reviv {

DecodeAhead::DecodeAhead(AudioFileDecoder::FrameSource produce, size_t blockSamples)
    : produce_(std::move(produce)), blocks_(BlockCount, std::vector<float>(blockSamples)), counts_(BlockCount, 0) {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        inLine_ = true;
    }
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::span<const float> DecodeAhead::next() {
    if (inLine_) {
        const size_t n = produce_(blocks_[0].data(), blocks_[0].size());
        return {blocks_[0].data(), n};
    }
    std::unique_lock lock(mutex_);
    // Releasing the held block here is what frees its slot for run to fill again.
    if (holding_) {
        holding_ = false;
        head_ = (head_ + 1) % BlockCount;
        --filled_;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return filled_ > 0 || ended_; });
    // The ring is empty here only once run has ended and every block has been taken.
    if (filled_ == 0) return {};
    holding_ = true;
    return {blocks_[head_].data(), counts_[head_]};
}

size_t DecodeAhead::copyNext(float* out, size_t capacity) {
    const std::span<const float> block = next();
    const size_t n = std::min(block.size(), capacity);
    std::copy_n(block.data(), n, out);
    return n;
}

void DecodeAhead::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return filled_ < BlockCount || quit_; });
        if (quit_) break;
        const size_t slot = tail_;
        lock.unlock();
        // The slot is neither filled nor held: the converter does not touch it meanwhile.
        const size_t n = produce_(blocks_[slot].data(), blocks_[slot].size());
        lock.lock();
        // A zero count ends the producer; ended_ is then set with the lock held, so next stops
        // waiting.
        if (n == 0) break;
        counts_[slot] = n;
        tail_ = (tail_ + 1) % BlockCount;
        ++filled_;
        changed_.notify_all();
    }
    ended_ = true;
    changed_.notify_all();
}

}  // namespace reviv
