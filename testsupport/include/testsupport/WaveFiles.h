#pragma once
// WAV files built in code: the bytes of RIFF chunks and "fmt " records (also
// malformed ones, for the reader's tests), whole 16-bit PCM files, and a
// writer that streams a long file to disk.
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace reviv::test {

using Bytes = std::vector<uint8_t>;

void putLe16(Bytes& out, uint16_t value);
void putLe32(Bytes& out, uint32_t value);
// Little-endian 16-bit samples.
Bytes le16(const std::vector<int16_t>& values);

// The 16 bytes of a "fmt " record, field by field.
struct WaveFields {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 11025;
    uint32_t avgBytesPerSec = 22050;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
};
// Consistent PCM fields.
WaveFields pcmFields(uint16_t channels, uint32_t rate, uint16_t bits);

// A chunk of a RIFF form: the id, the size field and the body, with a pad
// byte after an odd body. The size is the body's unless given.
Bytes waveChunk(const char (&id)[5], const Bytes& body, uint32_t sizeField);
Bytes waveChunk(const char (&id)[5], const Bytes& body);
// A "fmt " chunk; `extraBytes` zero bytes follow the 16-byte record.
Bytes fmtChunk(const WaveFields& fields, uint32_t extraBytes = 0);
// "RIFF" <size> "WAVE" followed by the given chunks; the size is computed
// unless given.
Bytes riffWave(const std::vector<Bytes>& chunks, int64_t sizeField = -1);
// A plain file: "fmt " then "data" with the given sample bytes.
Bytes waveFile(const WaveFields& fields, const Bytes& data);

// A 16-bit PCM file of interleaved samples, written at once.
bool writeWave(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels = 1);

// A 16-bit PCM file of `frames` frames written a block at a time; the header
// goes out first.
class WaveFileWriter {
public:
    WaveFileWriter(const std::string& path, int rate, int channels, uint64_t frames);
    // Appends interleaved samples.
    void write(std::span<const int16_t> samples);
    // Everything so far reached the file.
    bool ok() const { return static_cast<bool>(file_); }

private:
    std::ofstream file_;
    Bytes buffer_;
};

}  // namespace reviv::test
