#pragma once
// Small WAV files built in code for the reader's tests: the shared builders
// (testsupport/WaveFiles.h) in terms of the reader's format record, and
// files in a temporary folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/WaveFormat.h"
#include "testsupport/WaveFiles.h"

namespace reviv::test {

WaveFormat pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

Bytes fmtChunk(const WaveFormat& f, uint32_t extraBytes = 0);
inline Bytes chunk(const char (&id)[5], const Bytes& body, uint32_t sizeField) {
    return waveChunk(id, body, sizeField);
}
inline Bytes chunk(const char (&id)[5], const Bytes& body) { return waveChunk(id, body); }
Bytes waveFile(const WaveFormat& f, const Bytes& data);

// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const Bytes& content, const std::string& name = "test.wav");
    ~TempFile();
    const std::string& path() const { return path_; }

private:
    std::filesystem::path dir_;
    std::string path_;
};

}  // namespace reviv::test
