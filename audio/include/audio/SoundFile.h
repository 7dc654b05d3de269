#pragma once
// An audio file read through libsndfile: every WAV layout, FLAC, Ogg Vorbis,
// Opus, MP3 and the other formats the library knows, read by content, not by
// name. Frames come out mixed to mono in the 16-bit scale (-32768..32767).
// The buffers are sized once by open; read allocates nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/DecoderMessages.h"

struct sf_private_tag;

namespace reviv {

class SoundFile {
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Opens the file behind `fd` (which stays the caller's, read from offset
    // 0). False when the library reads no format in it; failure() says why.
    bool open(int fd);
    void close();

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // The frames the file says it holds; -1 when it does not say.
    int64_t claimedFrames() const { return claimedFrames_; }
    // The claim may be an estimate from the file's size (MPEG files without
    // a length header), a little off either way.
    bool claimIsEstimate() const { return claimIsEstimate_; }
    // The library's name of the format, e.g. "FLAC (Free Lossless Audio Codec)".
    const std::string& formatName() const { return formatName_; }

    // Reads up to `frames` frames, each the mean of its channels, into out.
    // Returns the count; 0 at the end of the audio or on a decoding error
    // (failed() tells which).
    size_t readMono(float* out, size_t frames);
    bool failed() const { return !failure_.empty(); }
    // Why open or the last read failed, as a person reads it.
    const std::string& failure() const { return failure_; }
    // What the decoding libraries wrote to standard error about this file
    // since it was opened (kept only once DecoderMessages captures it).
    const DecoderMessages& messages() const { return messages_; }

    // Frames per read of the interleaved buffer.
    static constexpr size_t BlockFrames = 4096;
    // Files sampled more slowly are refused.
    static constexpr int MinSampleRate = 1000;

private:
    sf_private_tag* file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    int64_t claimedFrames_ = -1;
    bool claimIsEstimate_ = false;
    std::string formatName_;
    std::string failure_;
    DecoderMessages messages_;
    // Integer formats are read as 32-bit integers, which is exact and
    // quicker; float and lossy formats as floats.
    bool readIntegers_ = false;
    std::vector<float> interleaved_;
    std::vector<int32_t> interleavedIntegers_;
};

}  // namespace reviv
