/*
 * Damages an MP3 on disk for decoder tests. It reads the file, skips an ID3v2 tag, scans for the
 * first valid layer III header, then walks frame to frame using the length each header gives. A
 * run of `frames` consecutive frames in the middle has its bodies overwritten with seeded random
 * bytes, headers kept, and the file is rewritten in place.
 */
#include "testsupport/Mp3Damage.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace reviv::test {

namespace {

struct Frame {
    size_t offset;
    size_t length;
    // Four header bytes, plus two when the header announces a checksum.
    size_t bodyOffset;  // past the header and its checksum
};

// The layer III frame that starts at `at`, or length 0.
Frame frameAt(const std::vector<uint8_t>& bytes, size_t at) {
    // At least four bytes and the eleven sync bits must be there.
    if (at + 4 > bytes.size() || bytes[at] != 0xFF || (bytes[at + 1] & 0xE0) != 0xE0) return {at, 0, 0};
    const int version = (bytes[at + 1] >> 3) & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    const int layer = (bytes[at + 1] >> 1) & 3;    // 1: layer III
    const bool checksum = (bytes[at + 1] & 1) == 0;
    const int bitrateIndex = bytes[at + 2] >> 4;
    const int rateIndex = (bytes[at + 2] >> 2) & 3;
    const int padding = (bytes[at + 2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return {at, 0, 0};
    static constexpr int Mpeg1Kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int Mpeg2Kbps[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int Mpeg1Rates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // MPEG 2 halves and MPEG 2.5 quarters the MPEG 1 rates, e.g. index 0 gives 22050 or 11025 Hz.
    const int rate = Mpeg1Rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int kbps = (mpeg1 ? Mpeg1Kbps : Mpeg2Kbps)[bitrateIndex];
    // E.g. MPEG 1 at 128 kbps and 44100 Hz: 144000 × 128 / 44100 = 417 by integer division, 418
    // with the padding bit.
    const size_t length = static_cast<size_t>((mpeg1 ? 144000 : 72000) * kbps / rate + padding);
    return {at, length, at + 4 + (checksum ? 2 : 0)};
}

}  // namespace

bool damageMp3Frames(const std::string& path, size_t frames) {
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t at = 0;
    // An ID3v2 tag first: its size is in 7-bit bytes.
    if (bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3')
        at = 10 + ((size_t{bytes[6]} << 21) | (size_t{bytes[7]} << 14) | (size_t{bytes[8]} << 7) | bytes[9]);
    while (at + 4 <= bytes.size() && frameAt(bytes, at).length == 0) ++at;
    std::vector<Frame> found;
    // The walk stops at the first position without a valid header or at a frame that runs past the
    // end.
    for (Frame f = frameAt(bytes, at); f.length > 0 && f.offset + f.length <= bytes.size();
         f = frameAt(bytes, f.offset + f.length))
        found.push_back(f);
    // With two spare frames, first is at least 1, so at least one intact frame stays before and
    // after the damage, e.g. 5 frames and 3 damaged: first = 1.
    if (found.size() < frames + 2) return false;
    // A fixed seed makes the damage the same on every run.
    std::mt19937 random(29);
    const size_t first = (found.size() - frames) / 2;
    for (size_t k = first; k < first + frames; ++k) {
        const Frame& f = found[k];
        for (size_t i = f.bodyOffset; i < f.offset + f.length; ++i) bytes[i] = static_cast<uint8_t>(random());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush's stream state tells whether the whole write succeeded.
    return static_cast<bool>(out.flush());
}

}  // namespace reviv::test
