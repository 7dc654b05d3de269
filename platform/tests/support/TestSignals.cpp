/*
 * Renders test tones as 16-bit samples and writes them as a mono PCM WAV file for a player
 * program.
 */
#include "TestSignals.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>

namespace reviv::test {

bool writeWav(const std::string& path, const std::vector<short>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&out](uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    // Each sample takes two bytes. The RIFF size is the 36 header bytes that follow the size field
    // plus the data; byte rate is rate × 2 and block align is 2.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (short s : samples) u16(static_cast<uint16_t>(s));
    return static_cast<bool>(out);
}

std::vector<short> renderTones(const std::vector<double>& frequencies, double seconds, int rate,
                               double amplitude, int partials) {
    std::vector<short> samples;
    // The sample count per tone truncates seconds × rate; the fade is 10 ms of samples, which is
    // 441 at 44100 Hz.
    const auto perTone = static_cast<size_t>(seconds * rate);
    const size_t fade = static_cast<size_t>(rate) / 100;
    for (double f : frequencies) {
        for (size_t i = 0; i < perTone; ++i) {
            const double t = static_cast<double>(i) / rate;
            double v = 0;
            double weight = 1;
            double total = 0;
            for (int h = 0; h < partials; ++h, weight /= 2) {
                v += weight * std::sin(2 * std::numbers::pi * f * (h + 1) * t);
                total += weight;
            }
            // Normalising by the summed halving weights (1.875 for 4 partials) keeps the peak
            // within amplitude before the fade ramps apply.
            double gain = amplitude / total;
            if (i < fade) gain *= static_cast<double>(i) / fade;
            if (perTone - i < fade) gain *= static_cast<double>(perTone - i) / fade;
            samples.push_back(static_cast<short>(std::lround(v * gain)));
        }
    }
    return samples;
}

}  // namespace reviv::test
