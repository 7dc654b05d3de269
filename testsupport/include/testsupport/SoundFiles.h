#pragma once
// Audio files in the formats the converter decodes, written with libsndfile
// by the tests and benchmarks themselves (the repository holds no audio).
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace reviv::test {

enum class SoundFormat { Wav16, Wav24, WavFloat, Flac, OggVorbis, Opus, Mp3, Aiff, Aifc, Au, W64, Caf };

struct SoundFormatInfo {
    SoundFormat format;
    const char* name;       // for test names: letters and digits only
    const char* extension;  // with the dot
    bool lossy;
};

inline constexpr std::array<SoundFormatInfo, 12> SoundFormats = {{
    {SoundFormat::Wav16, "Wav16", ".wav", false},
    {SoundFormat::Wav24, "Wav24", ".wav", false},
    {SoundFormat::WavFloat, "WavFloat", ".wav", false},
    {SoundFormat::Flac, "Flac", ".flac", false},
    {SoundFormat::OggVorbis, "OggVorbis", ".ogg", true},
    {SoundFormat::Opus, "Opus", ".opus", true},
    {SoundFormat::Mp3, "Mp3", ".mp3", true},
    {SoundFormat::Aiff, "Aiff", ".aiff", false},
    {SoundFormat::Aifc, "Aifc", ".aifc", false},
    {SoundFormat::Au, "Au", ".au", false},
    {SoundFormat::W64, "W64", ".w64", false},
    {SoundFormat::Caf, "Caf", ".caf", false},
}};

// Streams interleaved float frames (full scale at 1.0) into a new file.
class SoundFileWriter {
public:
    SoundFileWriter(const std::string& path, SoundFormat format, int rate, int channels);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void write(std::span<const float> interleaved);
    // 16-bit values, stored as they are in the 16-bit formats.
    void write(std::span<const int16_t> interleaved);
    // Finishes the file; false when anything failed (error() says what).
    bool close();
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void* file_ = nullptr;
    int channels_;
    std::string error_;
};

// The whole file at once; false when it could not be written.
bool writeSoundFile(const std::string& path, SoundFormat format, int rate, int channels,
                    std::span<const float> interleaved);
bool writeSoundFile(const std::string& path, SoundFormat format, int rate, int channels,
                    std::span<const int16_t> interleaved);

}  // namespace reviv::test
