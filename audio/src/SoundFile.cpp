#include "audio/SoundFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace reviv {

namespace {

// Float files may hold values past full scale, or not numbers at all: the
// engine takes the 16-bit range only, and one NaN would stay in its filters.
float toSixteenBitRange(float v) {
    if (v >= -32768.0f && v <= 32767.0f) return v;
    if (v > 32767.0f) return 32767.0f;
    return v < -32768.0f ? -32768.0f : 0.0f;  // NaN
}

}  // namespace

SoundFile::~SoundFile() { close(); }

void SoundFile::close() {
    if (file_) {
        const DecoderMessages::Listen listen(messages_);
        sf_close(file_);
    }
    file_ = nullptr;
}

bool SoundFile::open(int fd) {
    close();
    failure_.clear();
    messages_.clear();
    SF_INFO info{};
    // The library closes the descriptor it was given when it cannot read the
    // file, whatever it was told: it gets a copy of its own to close, so the
    // caller's descriptor (whose number another thread's file could take
    // next) stays open and is closed once, by its owner.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        failure_ = "no file descriptor is free to read it with";
        return false;
    }
    {
        const DecoderMessages::Listen listen(messages_);
        file_ = sf_open_fd(own, SFM_READ, &info, /*close_desc=*/SF_TRUE);
    }
    if (!file_) {
        failure_ = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        failure_ = "the file holds no audio channels";
        close();
        return false;
    }
    // Below this no note can sound, and a few bytes would stand for hours.
    if (info.samplerate < MinSampleRate) {
        failure_ = "its sample rate, " + std::to_string(info.samplerate) + " Hz, is below " +
                   std::to_string(MinSampleRate) + " Hz";
        close();
        return false;
    }
    sampleRate_ = info.samplerate;
    channels_ = info.channels;
    // Some formats cannot tell their length and give the largest count.
    claimedFrames_ = (info.frames > 0 && info.frames < SF_COUNT_MAX) ? info.frames : -1;
    claimIsEstimate_ = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    SF_FORMAT_INFO format{};
    format.format = info.format & SF_FORMAT_TYPEMASK;
    if (sf_command(file_, SFC_GET_FORMAT_INFO, &format, sizeof format) == 0 && format.name) formatName_ = format.name;
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32: readIntegers_ = true; break;
        default: readIntegers_ = false; break;
    }
    const size_t values = BlockFrames * static_cast<size_t>(channels_);
    if (readIntegers_) {
        interleavedIntegers_.assign(values, 0);
        interleaved_.clear();
    } else {
        interleaved_.assign(values, 0.0f);
        interleavedIntegers_.clear();
    }
    return true;
}

size_t SoundFile::readMono(float* out, size_t frames) {
    if (!file_) return 0;
    frames = std::min(frames, BlockFrames);
    sf_count_t got = 0;
    {
        const DecoderMessages::Listen listen(messages_);
        got = readIntegers_ ? sf_readf_int(file_, interleavedIntegers_.data(), static_cast<sf_count_t>(frames))
                            : sf_readf_float(file_, interleaved_.data(), static_cast<sf_count_t>(frames));
    }
    if (got <= 0) {
        if (sf_error(file_) != SF_ERR_NO_ERROR) failure_ = sf_strerror(file_);
        return 0;
    }
    const auto n = static_cast<size_t>(got);
    const auto ch = static_cast<size_t>(channels_);
    if (readIntegers_) {
        // Full scale is 2^31: 16-bit values are the top 16 bits, exactly.
        const double scale = 1.0 / (65536.0 * static_cast<double>(ch));
        const int32_t* in = interleavedIntegers_.data();
        if (ch == 1) {
            for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(in[i] * (1.0 / 65536.0));
        } else {
            for (size_t i = 0; i < n; ++i, in += ch) {
                int64_t sum = 0;
                for (size_t c = 0; c < ch; ++c) sum += in[c];
                out[i] = static_cast<float>(static_cast<double>(sum) * scale);
            }
        }
        return n;
    }
    // The library's floats are full scale at 1.0.
    const float scale = 32768.0f / static_cast<float>(ch);
    const float* in = interleaved_.data();
    if (ch == 1) {
        for (size_t i = 0; i < n; ++i) out[i] = toSixteenBitRange(in[i] * 32768.0f);
    } else {
        for (size_t i = 0; i < n; ++i, in += ch) {
            float sum = 0;
            for (size_t c = 0; c < ch; ++c) sum += in[c];
            out[i] = toSixteenBitRange(sum * scale);
        }
    }
    return n;
}

}  // namespace reviv
