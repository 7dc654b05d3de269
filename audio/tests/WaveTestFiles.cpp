/*
 * Adapts the shared byte builders to the reader's WaveFormat by copying its six fields into
 * WaveFields and back. TempFile writes the given bytes into a new, randomly named folder in the
 * system temp directory and deletes that folder with the object.
 */
#include "WaveTestFiles.h"

#include <fstream>
#include <random>

namespace reviv::test {

namespace {

WaveFields fieldsOf(const WaveFormat& f) {
    return {f.formatTag, f.channels, f.samplesPerSec, f.avgBytesPerSec, f.blockAlign, f.bitsPerSample};
}

}  // namespace

WaveFormat pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    const WaveFields fields = pcmFields(channels, rate, bits);
    WaveFormat f;
    f.formatTag = fields.formatTag;
    f.channels = fields.channels;
    f.samplesPerSec = fields.samplesPerSec;
    f.avgBytesPerSec = fields.avgBytesPerSec;
    f.blockAlign = fields.blockAlign;
    f.bitsPerSample = fields.bitsPerSample;
    return f;
}

Bytes fmtChunk(const WaveFormat& f, uint32_t extraBytes) { return fmtChunk(fieldsOf(f), extraBytes); }

Bytes waveFile(const WaveFormat& f, const Bytes& data) { return waveFile(fieldsOf(f), data); }

TempFile::TempFile(const Bytes& content, const std::string& name) {
    // Two random draws name the folder, so separate tests get separate folders.
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("reviv-wave-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / name).string();
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

TempFile::~TempFile() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace reviv::test
