/*
 * Synthesizes test tones and adds them into sample buffers. valueAt sums a tone's harmonic
 * partials at one sample and scales the sum by amplitude, by envelopeAt's fade, attack and decay,
 * and by the divisor. addToneTo adds those values only for the part of the tone's [from, to) range
 * inside a block that starts at the absolute index origin, so a signal rendered block by block
 * gets the same samples as one rendered whole. Helpers convert note numbers to frequencies,
 * seconds to sample counts and values to clamped 16-bit PCM.
 */
#include "testsupport/Tones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reviv::test {

namespace {

// The envelope at sample n of the tone, as a factor of its amplitude.
double envelopeAt(const Tone& tone, std::size_t n, int rate) {
    double envelope = 1.0;
    if (tone.fadeSamples > 0) {
        // The linear fade reaches full level fadeSamples after from and before to; e.g. with
        // fadeSamples 4 over samples 0 to 8 the factors are 0, 0.25, 0.5, 0.75, 1, 0.75, 0.5,
        // 0.25.
        const double sinceStart = static_cast<double>(n - tone.from);
        const double untilEnd = static_cast<double>(tone.to - n);
        envelope = std::min(1.0, std::min(sinceStart, untilEnd) / tone.fadeSamples);
    }
    if (tone.attackSeconds > 0 || tone.decayPerSecond > 0) {
        // Age is counted in seconds from the tone's start: a linear rise over attackSeconds,
        // multiplied by an exponential decay.
        const double age = static_cast<double>(n - tone.from) / rate;
        const double rise = tone.attackSeconds > 0 ? std::min(1.0, age / tone.attackSeconds) : 1.0;
        envelope *= rise * std::exp(-age * tone.decayPerSecond);
    }
    return envelope;
}

// The tone's value at sample n of the signal (n in [from, to)).
double valueAt(const Tone& tone, std::size_t n, int rate) {
    const double gain = tone.amplitude * envelopeAt(tone, n, rate);
    const auto i = static_cast<double>(n - tone.from);
    const double seconds = i / rate;
    double sum = 0;
    for (std::size_t k = 0; k < tone.partials.size(); ++k) {
        const double multiple = static_cast<double>(k + 1);
        // Partial k is harmonic k+1; with belowNyquistOnly, harmonics at or above half the rate
        // are skipped.
        if (tone.belowNyquistOnly && !(tone.frequency * multiple < rate / 2.0)) continue;
        // Both forms compute the same angle and differ only in the order of the floating-point
        // operations.
        const double phase = tone.phase == Phase::SampleIndex
                                 ? 2 * std::numbers::pi * tone.frequency * multiple * i / rate
                                 : 2 * std::numbers::pi * tone.frequency * multiple * seconds;
        sum += tone.partials[k] * std::sin(phase);
    }
    return gain * sum / tone.divisor;
}

template <class Sample>
void addToneTo(std::span<Sample> signal, const Tone& tone, int rate, std::size_t origin) {
    // Only samples that lie inside both the tone and the block [origin, origin + size) are
    // touched.
    const std::size_t first = std::max(tone.from, origin);
    const std::size_t last = std::min(tone.to, origin + signal.size());
    for (std::size_t n = first; n < last; ++n) signal[n - origin] += static_cast<Sample>(valueAt(tone, n, rate));
}

}  // namespace

// Exponential in the index, giving 440 Hz at index 47.
double bankNoteFrequency(int index) { return 440 * std::exp((index - 47) * 0.057762265046662); }

double midiNoteFrequency(int midiNote, double cents) {
    // Equal-tempered: key 69 is 440 Hz and each 12 keys (or 1200 cents) double it; e.g. key 57
    // gives 220 Hz.
    return 440.0 * std::pow(2.0, (midiNote - 69 + cents / 100) / 12.0);
}

Tone bankTone(int index, std::size_t from, std::size_t to, std::span<const double> partials, double amplitude) {
    Tone tone;
    tone.frequency = bankNoteFrequency(index);
    tone.amplitude = amplitude;
    tone.from = from;
    tone.to = to;
    tone.partials = partials;
    return tone;
}

void addTone(std::vector<float>& signal, const Tone& tone, int rate) {
    // The vector grows to the tone's end so every sample of the tone is added; it is never shrunk.
    if (signal.size() < tone.to) signal.resize(tone.to, 0.0f);
    addToneTo(std::span<float>(signal), tone, rate, 0);
}

void addTone(std::span<float> signal, const Tone& tone, int rate, std::size_t origin) {
    addToneTo(signal, tone, rate, origin);
}

void addTone(std::span<double> signal, const Tone& tone, int rate, std::size_t origin) {
    addToneTo(signal, tone, rate, origin);
}

std::size_t samplesOf(double seconds, int rate) { return static_cast<std::size_t>(std::lround(seconds * rate)); }

// Clamps to the 16-bit range before rounding, so 40000 becomes 32767 and -40000 becomes -32768.
int16_t pcm16(double value) { return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0))); }

}  // namespace reviv::test
