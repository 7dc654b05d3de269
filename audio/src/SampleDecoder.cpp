#include "audio/SampleDecoder.h"

namespace reviv {

SampleDecoder::SampleDecoder(const WaveFormat& format)
    : sixteenBit_(format.bitsPerSample == 16),
      valuesPerSample_(static_cast<int32_t>(format.valuesPerSample())),
      shift_(format.shift()) {}

inline void SampleDecoder::addValue(int32_t value, float* out, size_t& written) {
    groupSum_ += value;
    if (++groupCount_ == valuesPerSample_) {
        out[written++] = static_cast<float>(groupSum_ >> shift_);  // arithmetic shift
        groupSum_ = 0;
        groupCount_ = 0;
    }
}

size_t SampleDecoder::decode(const uint8_t* bytes, size_t n, float* out) {
    size_t written = 0;
    if (!sixteenBit_) {
        for (size_t k = 0; k < n; ++k) addValue((int32_t{bytes[k]} - 128) * 256, out, written);
        return written;
    }
    for (size_t k = 0; k < n; ++k) {
        if (!haveLowByte_) {
            lowByte_ = bytes[k];
            haveLowByte_ = true;
            continue;
        }
        haveLowByte_ = false;
        const auto value = static_cast<int16_t>(static_cast<uint16_t>(lowByte_ | (bytes[k] << 8)));
        addValue(value, out, written);
    }
    return written;
}

}  // namespace reviv
