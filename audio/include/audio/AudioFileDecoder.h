#pragma once
// The engine samples of any audio file the decoding library reads: its frames
// mixed to mono and resampled to 11025 per second (passed through when the
// file already has that rate). Buffers are sized by open; read allocates
// nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/Resampler.h"
#include "audio/SoundFile.h"

namespace reviv {

class AudioFileDecoder {
public:
    // Opens the file behind `fd` (still the caller's). False with failure()
    // when no decoder reads it.
    bool open(int fd);

    // The playing time the file claims, in milliseconds; -1 when unknown.
    int32_t claimedLengthMs() const;
    // The library's name of the file's format.
    const std::string& formatName() const { return file_.formatName(); }
    int sampleRate() const { return file_.sampleRate(); }

    // Gives up to `capacity` of the file's frames, mixed to mono, at the file's rate.
    using FrameSource = std::function<size_t(float* out, size_t capacity)>;
    // The largest block readFrames gives.
    static constexpr size_t BlockFrames = SoundFile::BlockFrames;

    // The file's own frames mixed to mono (no resampling); 0 at the end.
    // May run on another thread than read(), one call at a time.
    size_t readFrames(float* out, size_t capacity);

    // Writes up to `capacity` engine samples; 0 once the audio is over or a
    // decoding error stopped it (failed() tells which).
    size_t read(float* out, size_t capacity);
    // The same from frames `source` gives: readFrames' output, passed on
    // whole and in order (for instance from a thread that decodes ahead).
    size_t read(float* out, size_t capacity, const FrameSource& source);

    bool failed() const { return stalled_ || file_.failed() || (resampler_ && !resampler_->failure().empty()); }
    const std::string& failure() const;
    // After the end: the file held fewer frames than it claims (cut off, or
    // a header that promises more than there is). An estimated length may
    // be up to 2 % too long.
    bool endedShort() const;
    int64_t framesRead() const { return framesRead_; }
    // What the decoding libraries said about the file (see DecoderMessages).
    const DecoderMessages& messages() const { return file_.messages(); }
    int64_t claimedFrames() const { return file_.claimedFrames(); }

private:
    SoundFile file_;
    std::optional<Resampler> resampler_;
    std::vector<float> mono_;     // decoded frames waiting for the resampler
    size_t monoUsed_ = 0;
    size_t monoCount_ = 0;
    bool inputEnded_ = false;
    bool stalled_ = false;
    int64_t framesRead_ = 0;
};

}  // namespace reviv
