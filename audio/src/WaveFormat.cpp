/*
 * Decodes a 16-byte little-endian format block into a WaveFormat and checks it against the few PCM
 * layouts that are accepted. shift turns the count of values per sample into a power-of-two
 * exponent.
 */
#include "audio/WaveFormat.h"

namespace reviv {

namespace {
// Reads little-endian: p[0] is the low byte, so the bytes 0x44, 0xAC give 0xAC44, which is 44100.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
}  // namespace

WaveFormat WaveFormat::fromBytes(const uint8_t (&bytes)[16]) {
    WaveFormat f;
    f.formatTag = u16(bytes + 0);
    f.channels = u16(bytes + 2);
    f.samplesPerSec = u32(bytes + 4);
    f.avgBytesPerSec = u32(bytes + 8);
    f.blockAlign = u16(bytes + 12);
    f.bitsPerSample = u16(bytes + 14);
    return f;
}

// Accepts only tag 1 with fields that agree. For example, stereo 16-bit at 22050 needs blockAlign
// 4 and avgBytesPerSec 88200.
bool WaveFormat::supported() const {
    if (formatTag != 1) return false;
    if (channels != 1 && channels != 2) return false;
    if (bitsPerSample != 8 && bitsPerSample != 16) return false;
    if (samplesPerSec != 11025 && samplesPerSec != 22050 && samplesPerSec != 44100) return false;
    if (blockAlign != channels * bitsPerSample / 8) return false;
    // Both sides are widened to 64 bits so the product cannot wrap around and match by accident.
    if (uint64_t{avgBytesPerSec} != uint64_t{samplesPerSec} * blockAlign) return false;
    return groupSize() != 0;
}

// Maps 2, 4 and 8 values per sample to shifts 1, 2 and 3. Any other count, including 1, gives 0.
int WaveFormat::shift() const {
    switch (valuesPerSample()) {
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        default: return 0;
    }
}

}  // namespace reviv
