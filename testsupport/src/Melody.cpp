/*
 * Renders test melodies as 16-bit or double signals. addMelody turns each MelodyNote into a Tone
 * with the model harmonics, phase in seconds and 5 ms fades, and adds it into a block that may
 * start at any sample of a longer signal; renderMelody mixes the notes onto silence and converts
 * to 16-bit. renderVibrato synthesises one note itself, accumulating phase so the pitch can swing.
 * randomMelody draws a reproducible note list from a seed, and toneSequence plays frequencies back
 * to back, each with halving harmonic strengths.
 */
#include "testsupport/Melody.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "testsupport/Tones.h"

namespace reviv::test {

namespace {

// About 1 + 0.956 + 0.556 + 0.222 = 2.733; dividing by it keeps the summed partials within the
// amplitude.
constexpr double ModelHarmonicSum = ModelHarmonics[0] + ModelHarmonics[1] + ModelHarmonics[2] + ModelHarmonics[3];

// The product is taken in 64 bits so ms × rate cannot overflow; the result truncates, e.g. 250 ms
// at 11025 Hz gives 2756 samples, not 2756.25.
std::size_t samplesAt(int ms, int rate) { return static_cast<std::size_t>(int64_t{ms} * rate / 1000); }

}  // namespace

void addMelody(std::span<double> block, const std::vector<MelodyNote>& notes, int rate, double amplitude,
               std::size_t origin, double detuneCents) {
    for (const MelodyNote& note : notes) {
        Tone tone;
        tone.frequency = midiNoteFrequency(note.midiNote, detuneCents);
        tone.amplitude = amplitude * note.level;
        tone.from = samplesAt(note.startMs, rate);
        tone.to = tone.from + samplesAt(note.durationMs, rate);
        tone.partials = ModelHarmonics;
        tone.phase = Phase::Seconds;
        tone.divisor = ModelHarmonicSum;
        // Integer division gives 5 ms fades, e.g. 11025 / 200 = 55 samples.
        tone.fadeSamples = static_cast<double>(rate / 200);
        // The span overload adds only the part of the note that falls inside this block, so a note
        // may span several blocks.
        addTone(block, tone, rate, origin);
    }
}

std::vector<int16_t> renderMelody(const std::vector<MelodyNote>& notes, int totalMs, int rate, double amplitude,
                                  double detuneCents) {
    // Notes running past totalMs are cut at the buffer's end.
    std::vector<double> mix(samplesAt(totalMs, rate), 0.0);
    addMelody(mix, notes, rate, amplitude, 0, detuneCents);
    std::vector<int16_t> out(mix.size());
    for (std::size_t n = 0; n < mix.size(); ++n) out[n] = pcm16(mix[n]);
    return out;
}

std::vector<int16_t> renderVibrato(const MelodyNote& note, int totalMs, int rate, double amplitude,
                                   double depthCents, double rateHz, double detuneCents) {
    std::vector<int16_t> out(samplesAt(totalMs, rate), 0);
    const std::size_t from = samplesAt(note.startMs, rate);
    // The note is clipped to the end of the output.
    const std::size_t to = std::min(out.size(), from + samplesAt(note.durationMs, rate));
    const double fade = static_cast<double>(rate / 200);
    const double centre = midiNoteFrequency(note.midiNote, detuneCents);
    constexpr double Turn = 2 * 3.14159265358979323846;
    double phase = 0;  // of the fundamental, in turns
    for (std::size_t n = from; n < to; ++n) {
        const double t = static_cast<double>(n - from) / rate;
        // Distance in samples to the nearer end of the note, 0 on its first and last sample.
        const double edge = std::min(static_cast<double>(n - from), static_cast<double>(to - 1 - n));
        const double envelope = edge < fade ? edge / fade : 1.0;
        double value = 0;
        for (std::size_t k = 0; k < ModelHarmonics.size(); ++k)
            value += ModelHarmonics[k] * std::sin(Turn * static_cast<double>(k + 1) * phase);
        out[n] = pcm16(amplitude * note.level * envelope * value / ModelHarmonicSum);
        // Phase advances by the momentary frequency, so the pitch changes without jumps; it swings
        // between centre × 2^(±depthCents / 1200), e.g. ±50 cents is about ±2.9%.
        phase += centre * std::exp2(depthCents * std::sin(Turn * rateHz * t) / 1200) / rate;
        // Keeping the phase in [0, 1) holds its precision over long notes.
        phase -= std::floor(phase);
    }
    return out;
}

std::vector<MelodyNote> randomMelody(double seconds, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> key(40, 88);
    std::uniform_real_distribution<double> length(0.15, 0.6), gap(0.02, 0.2), level(0.3, 0.9), chance(0, 1);
    const auto ms = [](double s) { return static_cast<int>(std::lround(s * 1000)); };
    std::vector<MelodyNote> notes;
    // Notes start from 0.1 s and no new one starts in the last second; t advances by length plus
    // gap, so consecutive notes do not overlap.
    for (double t = 0.1; t < seconds - 1;) {
        const double len = length(random);
        notes.push_back({key(random), ms(t), ms(len), level(random)});
        // One time in five a second note with the same start and length makes a two-note chord;
        // its key may equal the first's.
        if (chance(random) < 0.2) notes.push_back({key(random), ms(t), ms(len), level(random)});
        t += len + gap(random);
    }
    return notes;
}

std::vector<int16_t> toneSequence(const std::vector<double>& frequencies, double seconds, int rate,
                                  double amplitude, int partials) {
    std::vector<double> strengths;
    double total = 0;
    // Weights 1, 1/2, 1/4, …; e.g. 3 partials give 1, 0.5, 0.25 with total 1.75, and the amplitude
    // is divided by that total.
    for (double weight = 1; static_cast<int>(strengths.size()) < partials; weight /= 2) {
        strengths.push_back(weight);
        total += weight;
    }
    // Each tone gets the same truncated number of samples, and tone k starts at k × perTone.
    const auto perTone = static_cast<std::size_t>(seconds * rate);
    std::vector<double> mix(perTone * frequencies.size(), 0.0);
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
        Tone tone;
        tone.frequency = frequencies[k];
        tone.amplitude = amplitude / total;
        tone.from = k * perTone;
        tone.to = tone.from + perTone;
        tone.partials = strengths;
        tone.phase = Phase::Seconds;
        tone.fadeSamples = static_cast<double>(rate / 100);
        addTone(std::span<double>(mix), tone, rate);
    }
    std::vector<int16_t> out(mix.size());
    for (std::size_t n = 0; n < mix.size(); ++n) out[n] = pcm16(mix[n]);
    return out;
}

}  // namespace reviv::test
