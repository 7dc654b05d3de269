#pragma once
// Turns the bytes of a WAV "data" chunk into engine samples at 11025 per
// second: 8-bit bytes b become (b - 128) * 256, 16-bit values are little-endian
// signed; each group of valuesPerSample consecutive values (channels and rate
// steps together) is summed and shifted right arithmetically. Bytes may arrive
// in pieces of any size; an odd byte or an incomplete group left at the end is
// simply never emitted. No allocation.
#include <cstddef>
#include <cstdint>

#include "audio/WaveFormat.h"

namespace reviv {

class SampleDecoder {
public:
    explicit SampleDecoder(const WaveFormat& format);

    // Decodes n bytes into out and returns the number of samples written,
    // which is at most n.
    size_t decode(const uint8_t* bytes, size_t n, float* out);

private:
    void addValue(int32_t value, float* out, size_t& written);

    bool sixteenBit_;
    int32_t valuesPerSample_;
    int shift_;
    int32_t groupSum_ = 0;
    int32_t groupCount_ = 0;
    bool haveLowByte_ = false;
    uint8_t lowByte_ = 0;
};

}  // namespace reviv
