#pragma once
// Decodes a file a few blocks ahead of the conversion on a thread of its own,
// so that decoding and the engine (with the resampler) share the work of one
// conversion on two cores. The blocks come out in the decoder's order, so the
// result is the same as decoding in line. When no thread can be started,
// next() decodes in line instead.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "audio/AudioFileDecoder.h"

namespace reviv {

class DecodeAhead {
public:
    static constexpr size_t BlockCount = 8;

    // `produce` fills a block and returns how much it wrote, 0 at the end.
    DecodeAhead(AudioFileDecoder::FrameSource produce, size_t blockSamples);
    ~DecodeAhead();  // stops the thread; the decoder may then be asked how it ended
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // The next block, valid until the next call; empty at the end of the
    // audio (or when the decoder stopped on an error).
    std::span<const float> next();
    // As a source for AudioFileDecoder::read: the next block copied to `out`
    // (blocks are no larger than `capacity` when sized for it).
    size_t copyNext(float* out, size_t capacity);

private:
    void run();

    AudioFileDecoder::FrameSource produce_;
    std::vector<std::vector<float>> blocks_;
    std::vector<size_t> counts_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t head_ = 0;     // the block the converter takes next
    size_t tail_ = 0;     // the block the decoder fills next
    size_t filled_ = 0;   // blocks decoded and not yet given back, the one held included
    bool holding_ = false;
    bool ended_ = false;
    bool quit_ = false;
    bool inLine_ = false;  // no thread: next() decodes itself
    std::thread thread_;
};

}  // namespace reviv
