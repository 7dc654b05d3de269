/*
 * Renders notes into mono 16-bit samples and writes them as a WAV file. renderMelody adds each
 * note's four-harmonic tone into a zeroed buffer of doubles, so overlapping notes sum, then rounds
 * and saturates the buffer to int16. writeWave writes a 44-byte RIFF header, then the samples in
 * little-endian order.
 */
#include "MelodyWave.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace reviv::test {

std::vector<int16_t> renderMelody(const std::vector<MelodyNote>& notes, int totalMs, int rate, double amplitude,
                                  double detuneCents) {
    const double harmonics[] = {1.0, 860.0 / 900.0, 500.0 / 900.0, 200.0 / 900.0};
    const double harmonicSum = harmonics[0] + harmonics[1] + harmonics[2] + harmonics[3];
    // Computed in 64 bits: 3600 ms at 44100 Hz gives 158760 samples. A note that runs past the end
    // is cut short by the loop bound below.
    std::vector<double> mix(static_cast<size_t>(int64_t{totalMs} * rate / 1000), 0.0);
    for (const MelodyNote& n : notes) {
        // Equal-tempered pitch from A 440: key 60 with no detune gives 440 * 2^(-9/12), about
        // 261.6 Hz.
        const double f = 440.0 * std::pow(2.0, (n.midiNote - 69 + detuneCents / 100) / 12.0);
        const size_t begin = static_cast<size_t>(int64_t{n.startMs} * rate / 1000);
        const size_t length = static_cast<size_t>(int64_t{n.durationMs} * rate / 1000);
        // At 44100 Hz this is 220 samples.
        const size_t ramp = static_cast<size_t>(rate / 200);  // 5 ms fades against clicks
        for (size_t k = 0; k < length && begin + k < mix.size(); ++k) {
            const double t = static_cast<double>(k) / rate;
            double v = 0;
            for (int h = 0; h < 4; ++h) v += harmonics[h] * std::sin(2 * std::numbers::pi * f * (h + 1) * t);
            // Rises over the first ramp samples and falls over the last. Dividing by harmonicSum
            // keeps one tone's peak at or below amplitude.
            const double fade = std::min({1.0, static_cast<double>(k) / ramp, static_cast<double>(length - k) / ramp});
            mix[begin + k] += amplitude * fade * v / harmonicSum;
        }
    }
    std::vector<int16_t> out(mix.size());
    std::transform(mix.begin(), mix.end(), out.begin(),
                   [](double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0))); });
    return out;
}

bool writeWave(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.put(static_cast<char>(v >> (8 * k)));
    };
    auto put16 = [&](uint16_t v) {
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    put32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The fmt chunk: 16 bytes long, PCM (1), one channel, the rate, byte rate rate*2, block align
    // 2, 16 bits.
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(dataBytes);
    for (int16_t s : samples) put16(static_cast<uint16_t>(s));
    // False if opening or any write failed.
    return static_cast<bool>(out);
}

}  // namespace reviv::test
