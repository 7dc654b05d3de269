#pragma once
// The format record of a WAV file's "fmt " chunk (its first 16 bytes) and the
// values the conversion derives from it.
#include <cstdint>

namespace reviv {

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;

    // Decodes the 16 little-endian bytes of a "fmt " chunk.
    static WaveFormat fromBytes(const uint8_t (&bytes)[16]);

    // The accepted formats: PCM, mono or stereo, 8 or 16 bit, 11025, 22050 or
    // 44100 Hz, with block align and byte rate consistent, and a non-zero group.
    bool supported() const;

    // Input samples per engine sample (1, 2 or 4).
    uint32_t rateFactor() const { return samplesPerSec / 11025; }
    // Bytes that make one engine sample.
    uint32_t groupSize() const { return uint32_t{blockAlign} * rateFactor(); }
    // Values summed into one engine sample: channels x rate factor (1, 2, 4 or 8).
    uint32_t valuesPerSample() const { return bitsPerSample == 8 ? groupSize() : groupSize() / 2; }
    // Right shift applied to the sum of a group: log2 of valuesPerSample.
    int shift() const;
};

}  // namespace reviv
