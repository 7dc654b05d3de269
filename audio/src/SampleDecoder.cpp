#include "audio/SampleDecoder.h"

namespace reviv {

namespace {

inline int32_t value16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline int32_t value8(const uint8_t* p) { return (int32_t{p[0]} - 128) * 256; }

// Whole groups of Values values each, one engine sample per group: the tight
// loop that carries almost all of a file.
template <int Bytes, int Values>
size_t decodeGroups(const uint8_t* bytes, size_t groups, float* out) {
    constexpr int Shift = Values == 8 ? 3 : Values == 4 ? 2 : Values == 2 ? 1 : 0;
    for (size_t g = 0; g < groups; ++g) {
        int32_t sum = 0;
        for (int v = 0; v < Values; ++v, bytes += Bytes) sum += Bytes == 2 ? value16(bytes) : value8(bytes);
        out[g] = static_cast<float>(sum >> Shift);  // arithmetic shift
    }
    return groups;
}

template <int Bytes>
size_t decodeGroupsOf(int32_t values, const uint8_t* bytes, size_t groups, float* out) {
    switch (values) {
        case 1: return decodeGroups<Bytes, 1>(bytes, groups, out);
        case 2: return decodeGroups<Bytes, 2>(bytes, groups, out);
        case 4: return decodeGroups<Bytes, 4>(bytes, groups, out);
        case 8: return decodeGroups<Bytes, 8>(bytes, groups, out);
        default: return 0;
    }
}

}  // namespace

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
    const size_t valueBytes = sixteenBit_ ? 2 : 1;
    const auto valueAt = [this](const uint8_t* p) { return sixteenBit_ ? value16(p) : value8(p); };
    size_t written = 0;
    size_t k = 0;

    // A value and a group the previous piece left open are finished first.
    if (haveLowByte_ && k < n) {
        const uint8_t pair[2] = {lowByte_, bytes[k++]};
        haveLowByte_ = false;
        addValue(value16(pair), out, written);
    }
    for (; groupCount_ != 0 && k + valueBytes <= n; k += valueBytes) addValue(valueAt(bytes + k), out, written);

    // Whole groups straight into samples.
    const bool tight = valuesPerSample_ == 1 || valuesPerSample_ == 2 || valuesPerSample_ == 4 || valuesPerSample_ == 8;
    if (groupCount_ == 0 && tight) {
        const size_t groupBytes = valueBytes * static_cast<size_t>(valuesPerSample_);
        const size_t groups = (n - k) / groupBytes;
        written += sixteenBit_ ? decodeGroupsOf<2>(valuesPerSample_, bytes + k, groups, out + written)
                               : decodeGroupsOf<1>(valuesPerSample_, bytes + k, groups, out + written);
        k += groups * groupBytes;
    }

    // What is left opens the next group (and, for 16 bits, the next value).
    for (; k + valueBytes <= n; k += valueBytes) addValue(valueAt(bytes + k), out, written);
    if (k < n) {
        lowByte_ = bytes[k];
        haveLowByte_ = true;
    }
    return written;
}

}  // namespace reviv
