/*
 * Reads an audio file as mono engine samples at the resampler's output rate. open resets the state
 * and creates a resampler only when the file's rate differs from that rate. read either passes the
 * file's frames straight through or feeds them to the resampler, refilling a block of mono frames
 * each time it is used up and draining the resampler once the input ends. framesRead_ counts the
 * frames taken from the file, so endedShort can compare it with the length the file claims.
 */
#include "audio/AudioFileDecoder.h"

#include <algorithm>

namespace reviv {

namespace {

// The filter overshoots a little at sharp edges near full scale; the engine
// takes the 16-bit range only.
size_t clampToSixteenBits(float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) samples[i] = std::clamp(samples[i], -32768.0f, 32767.0f);
    return count;
}

}  // namespace

bool AudioFileDecoder::open(int fd) {
    resampler_.reset();
    monoUsed_ = monoCount_ = 0;
    inputEnded_ = false;
    stalled_ = false;
    framesRead_ = 0;
    if (!file_.open(fd)) return false;
    if (file_.sampleRate() != static_cast<int>(Resampler::OutputRate)) {
        resampler_.emplace(file_.sampleRate());
        if (!resampler_->ok()) return false;
        mono_.assign(SoundFile::BlockFrames, 0.0f);
    }
    return true;
}

const std::string& AudioFileDecoder::failure() const {
    static const std::string stalled = "the resampler takes no more samples";
    if (stalled_) return stalled;
    if (resampler_ && !resampler_->failure().empty()) return resampler_->failure();
    return file_.failure();
}

bool AudioFileDecoder::endedShort() const {
    const int64_t claimed = file_.claimedFrames();
    if (claimed < 0) return false;
    // An estimated claim may be 2% too long: a claim of 100000 frames read to 98500 counts as
    // complete, since 98500 + 2000 is not below 100000.
    const int64_t allowance = file_.claimIsEstimate() ? claimed / 50 : 0;
    return framesRead_ + allowance < claimed;
}

int32_t AudioFileDecoder::claimedLengthMs() const {
    const int64_t frames = file_.claimedFrames();
    if (frames < 0 || file_.sampleRate() <= 0) return -1;
    const auto rate = static_cast<uint64_t>(file_.sampleRate());
    const uint64_t n = static_cast<uint64_t>(frames);
    // Whole seconds and the remainder are converted separately so that n * 1000 cannot overflow;
    // 66150 frames at 44100 Hz give 1000 + 500 = 1500 ms.
    const uint64_t ms = n / rate * 1000 + ((n % rate) * 1000 + rate / 2) / rate;
    return static_cast<int32_t>(std::min<uint64_t>(ms, INT32_MAX));
}

size_t AudioFileDecoder::readFrames(float* out, size_t capacity) {
    const size_t n = file_.readMono(out, capacity);
    framesRead_ += static_cast<int64_t>(n);
    return n;
}

size_t AudioFileDecoder::read(float* out, size_t capacity) {
    return read(out, capacity, [this](float* frames, size_t count) { return readFrames(frames, count); });
}

size_t AudioFileDecoder::read(float* out, size_t capacity, const FrameSource& source) {
    if (capacity == 0) return 0;
    if (!resampler_) return source(out, capacity);
    for (;;) {
        if (monoUsed_ == monoCount_ && !inputEnded_) {
            monoCount_ = source(mono_.data(), mono_.size());
            monoUsed_ = 0;
            // A source that returns 0 frames marks the end of the input, and no further reads are
            // made from it.
            inputEnded_ = monoCount_ == 0;
        }
        // After a decoding error nothing more comes out.
        if (inputEnded_) return file_.failed() ? 0 : clampToSixteenBits(out, resampler_->drain(out, capacity));
        size_t used = 0;
        const size_t n = resampler_->process(mono_.data() + monoUsed_, monoCount_ - monoUsed_, used, out, capacity);
        monoUsed_ += used;
        if (n > 0) return clampToSixteenBits(out, n);
        if (!resampler_->failure().empty()) return 0;
        if (used == 0) {  // never expected: stop rather than spin
            stalled_ = true;
            return 0;
        }
    }
}

}  // namespace reviv
