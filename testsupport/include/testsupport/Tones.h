#pragma once
// Test signals: harmonic tones added into a signal sample by sample, in the
// scale of 16-bit audio. This is the one tone generator of the tests and
// benchmarks. The signals they were written against form a sample's phase
// in two ways that round differently; a Tone names its way, so every signal
// stays what it was, sample for sample.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace reviv::test {

// The note detector's sample rate.
inline constexpr int EngineRate = 11025;

// Partial amplitudes relative to the fundamental: a pure sine, and the
// fundamental with the 2nd, 3rd and 4th harmonic in the ratios of the
// default harmonic model (900, 860, 500, 200).
inline constexpr std::array<double, 4> PureSine{1.0, 0, 0, 0};
inline constexpr std::array<double, 4> ModelHarmonics{1.0, 860.0 / 900, 500.0 / 900, 200.0 / 900};

// Frequency in Hz of note `index` of the detector's bank: 47 is A 440 Hz,
// neighbours are a semitone apart, 0 is 29.14 Hz.
double bankNoteFrequency(int index);
// Frequency in Hz of MIDI note `midiNote` (69 = A 440 Hz), `cents` away
// from equal temperament.
double midiNoteFrequency(int midiNote, double cents = 0);

// How the phase of partial k (1 = the fundamental) at sample i of a tone is formed.
enum class Phase {
    SampleIndex,  // 2 pi f k i / rate
    Seconds,      // 2 pi f k t, with t = i / rate
};

// One tone. The value of its sample i is
//   amplitude x envelope x (sum over k of partials[k - 1] x sin(phase of partial k)) / divisor.
struct Tone {
    double frequency = 440;  // Hz of the fundamental
    double amplitude = 8000;
    std::size_t from = 0;    // first sample of the tone in the signal
    std::size_t to = 0;      // one past its last
    std::span<const double> partials = PureSine;  // the fundamental's, then each harmonic's
    Phase phase = Phase::SampleIndex;
    double divisor = 1;             // normalises the partials (for instance to their sum)
    bool belowNyquistOnly = false;  // partials at or above half the rate are left out
    // The envelope: linear fades over `fadeSamples` samples at both ends, and
    // a linear rise over `attackSeconds` followed by an exponential decay of
    // `decayPerSecond`; each is left out when 0.
    double fadeSamples = 0;
    double attackSeconds = 0;
    double decayPerSecond = 0;
};

// A steady tone of bank note `index` over samples [from, to).
Tone bankTone(int index, std::size_t from, std::size_t to, std::span<const double> partials = PureSine,
              double amplitude = 8000);

// Adds `tone` at `rate` samples per second. A vector grows to hold the
// whole tone. A span is the block of a longer signal that starts at sample
// `origin`; it takes the part of the tone that falls inside it.
void addTone(std::vector<float>& signal, const Tone& tone, int rate = EngineRate);
void addTone(std::span<float> signal, const Tone& tone, int rate = EngineRate, std::size_t origin = 0);
void addTone(std::span<double> signal, const Tone& tone, int rate = EngineRate, std::size_t origin = 0);

// Samples in `seconds`, rounded.
std::size_t samplesOf(double seconds, int rate = EngineRate);

// A signal value as a 16-bit sample: rounded, and clipped to the range.
int16_t pcm16(double value);

}  // namespace reviv::test
