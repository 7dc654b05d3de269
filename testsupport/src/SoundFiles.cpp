/*
 * Writes interleaved sample buffers to sound files through libsndfile, mapping each SoundFormat to
 * a container and a sample encoding. SoundFileWriter opens the file in its constructor, takes
 * float or 16-bit blocks through write, and reports through close whether any step failed, keeping
 * only the first error message. The destructor calls close, so a writer that is never closed still
 * releases its file. Each writeSoundFile overload opens a writer, writes the whole buffer once and
 * returns close's result.
 */
#include "testsupport/SoundFiles.h"

#include <sndfile.h>

namespace reviv::test {

namespace {

// Returns libsndfile's major format combined with its sample encoding; 0 for a value the switch
// does not list.
int libraryFormat(SoundFormat format) {
    switch (format) {
        case SoundFormat::Wav16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case SoundFormat::Wav24: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        case SoundFormat::WavFloat: return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        case SoundFormat::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case SoundFormat::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case SoundFormat::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
        case SoundFormat::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        case SoundFormat::Aiff: return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
        case SoundFormat::Aifc: return SF_FORMAT_AIFF | SF_FORMAT_FLOAT;  // written as AIFC
        case SoundFormat::Au: return SF_FORMAT_AU | SF_FORMAT_PCM_16;
        case SoundFormat::W64: return SF_FORMAT_W64 | SF_FORMAT_PCM_16;
        case SoundFormat::Caf: return SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    }
    return 0;
}

}  // namespace

SoundFileWriter::SoundFileWriter(const std::string& path, SoundFormat format, int rate, int channels)
    : channels_(channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = libraryFormat(format);
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    // With no handle, sf_strerror(nullptr) gives the library's last open error; both write
    // overloads then do nothing, and close returns false.
    if (!file_) error_ = std::string(path) + ": " + sf_strerror(nullptr);
}

SoundFileWriter::~SoundFileWriter() { close(); }

void SoundFileWriter::write(std::span<const float> interleaved) {
    if (!file_) return;
    // The frame count is the sample count divided by the channel count; e.g. 1001 samples in
    // stereo give 500 frames, and the odd sample is not written.
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels_));
    // A short write stores its message only when no error is stored yet, so the first failure is
    // the one callers see.
    if (sf_writef_float(static_cast<SNDFILE*>(file_), interleaved.data(), frames) != frames && error_.empty())
        error_ = sf_strerror(static_cast<SNDFILE*>(file_));
}

void SoundFileWriter::write(std::span<const int16_t> interleaved) {
    if (!file_) return;
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels_));
    if (sf_writef_short(static_cast<SNDFILE*>(file_), interleaved.data(), frames) != frames && error_.empty())
        error_ = sf_strerror(static_cast<SNDFILE*>(file_));
}

bool SoundFileWriter::close() {
    // Clearing file_ makes a second close, including the destructor's, skip sf_close and return
    // the same result.
    if (file_ && sf_close(static_cast<SNDFILE*>(file_)) != 0 && error_.empty()) error_ = "closing the file failed";
    file_ = nullptr;
    return error_.empty();
}

bool writeSoundFile(const std::string& path, SoundFormat format, int rate, int channels,
                    std::span<const float> interleaved) {
    SoundFileWriter writer(path, format, rate, channels);
    writer.write(interleaved);
    return writer.close();
}

}  // namespace reviv::test

namespace reviv::test {

bool writeSoundFile(const std::string& path, SoundFormat format, int rate, int channels,
                    std::span<const int16_t> interleaved) {
    SoundFileWriter writer(path, format, rate, channels);
    writer.write(interleaved);
    return writer.close();
}

}  // namespace reviv::test
