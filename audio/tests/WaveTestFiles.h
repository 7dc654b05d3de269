#pragma once
// Small WAV files built in code for the reader's tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/WaveFormat.h"

namespace reviv::test {

using Bytes = std::vector<uint8_t>;

WaveFormat pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

Bytes fmtChunk(const WaveFormat& f, uint32_t extraBytes = 0);
Bytes chunk(const char (&id)[5], const Bytes& body, uint32_t sizeField);
Bytes chunk(const char (&id)[5], const Bytes& body);
// "RIFF" <size> "WAVE" followed by the given chunks; the size is computed
// unless given.
Bytes riffWave(const std::vector<Bytes>& chunks, int64_t sizeField = -1);
// A plain file: "fmt " then "data" with the given sample bytes.
Bytes waveFile(const WaveFormat& f, const Bytes& data);

Bytes le16(const std::vector<int16_t>& values);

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
