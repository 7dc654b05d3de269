/*
 * Tests the pitch tracker, the resampler and the sung-voice recipe reader on synthetic input.
 * toneBetweenSilences builds a harmonic tone between 0.3 s silences, and measureVoicedPart must
 * report its median pitch, the voiced stretch's bounds and a small pitch spread. Silence and noise
 * must give no voiced part. Resampled tones must measure at the shifted pitch, and
 * parseVoiceRecipe must keep the melody fields and reject bad lines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "eval/PitchTrack.h"
#include "eval/Resample.h"
#include "eval/VoiceRecipe.h"

namespace reviv::eval {
namespace {

constexpr int Rate = 11025;

// Silence, a voice-like tone (harmonics falling off, the second the
// strongest when `weakFundamental`), silence.
std::vector<float> toneBetweenSilences(double hz, double seconds, bool weakFundamental = false) {
    // The buffer holds the tone plus 0.3 s of silence on each side.
    std::vector<float> x(static_cast<std::size_t>((seconds + 0.6) * Rate), 0.0f);
    const auto begin = static_cast<std::size_t>(0.3 * Rate);
    const auto length = static_cast<std::size_t>(seconds * Rate);
    for (std::size_t n = 0; n < length; ++n) {
        double v = 0;
        // Up to eight harmonics below the Nyquist frequency of 5512.5 Hz; at 880 Hz only six fit,
        // since 7 · 880 = 6160.
        for (int h = 1; h * hz < Rate / 2.0 && h <= 8; ++h) {
            // With a weak fundamental the second harmonic dominates, which tempts a tracker to
            // report an octave up; otherwise harmonic h has amplitude 1/h.
            const double a = (h == 1 && weakFundamental) ? 0.15 : (h == 2 && weakFundamental ? 1.0 : 1.0 / h);
            v += a * std::sin(2 * M_PI * h * hz * static_cast<double>(n) / Rate);
        }
        x[begin + n] = static_cast<float>(0.3 * v);
    }
    return x;
}

// An octave is 1200 cents, so the 10-cent tolerance below rules out octave slips.
double cents(double a, double b) { return 1200 * std::log2(a / b); }

TEST(PitchTrack, FindsThePitchAndTheVoicedStretch) {
    struct Case {
        double hz;
        bool weakFundamental;
    };
    for (const Case c : {Case{82.4, false}, Case{130.8, true}, Case{220, false}, Case{392, true}, Case{880, false}}) {
        const auto part = measureVoicedPart(toneBetweenSilences(c.hz, 0.5, c.weakFundamental), Rate);
        ASSERT_TRUE(part) << c.hz;
        EXPECT_NEAR(cents(part->medianHz, c.hz), 0, 10) << c.hz;  // no octave slips either way
        EXPECT_NEAR(static_cast<double>(part->begin) / Rate, 0.3, 0.025) << c.hz;
        EXPECT_NEAR(static_cast<double>(part->end) / Rate, 0.8, 0.025) << c.hz;
        EXPECT_LT(part->spreadCents, 10) << c.hz;
    }
}

TEST(PitchTrack, SilenceAndNoiseAreUnvoiced) {
    EXPECT_FALSE(measureVoicedPart(std::vector<float>(Rate, 0.0f), Rate));
    std::vector<float> noise(Rate);
    uint32_t s = 12345;
    for (float& v : noise) {
        // A linear congruential generator with a fixed seed makes the noise the same on every run;
        // its top 24 bits are scaled into [-0.5, 0.5).
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
    }
    EXPECT_FALSE(measureVoicedPart(noise, Rate));
}

// Resampling by a step moves the pitch by that factor and keeps the tone
// clean: the shifted tone measures where it should, however far it went.
TEST(Resample, ShiftsThePitchByTheStep) {
    const auto tone = toneBetweenSilences(200, 0.6);
    // A step above 1 shortens the signal by that factor and raises the pitch with it, for example
    // 200 Hz at step 3.1 should measure 620 Hz.
    for (const double step : {0.5, 0.8, 1.0, 1.26, 2.0, 3.1}) {
        const auto shifted = resample(tone, step);
        EXPECT_NEAR(static_cast<double>(shifted.size()), tone.size() / step, 1) << step;
        const auto part = measureVoicedPart(shifted, Rate);
        ASSERT_TRUE(part) << step;
        EXPECT_NEAR(cents(part->medianHz, 200 * step), 0, 10) << step;
    }
}

TEST(VoiceRecipe, ReadsEntriesAndRejectsBadLines) {
    // The fifth field is the pitch, and the fields after it fill melody, which uses the same
    // layout as a Recipe entry.
    const VoiceRecipe r = parseVoiceRecipe("# sung\n\nsung_a espeak en+m1 laa 30 7 12 90 45 60\n");
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].voice, "en+m1");
    EXPECT_EQ(r.entries[0].syllable, "laa");
    EXPECT_EQ(r.entries[0].pitch, 30);
    EXPECT_EQ(r.entries[0].melody.family, "espeak");
    EXPECT_EQ(r.entries[0].melody.notes, 12);
    EXPECT_EQ(r.entries[0].melody.high, 60);
    // The bad lines are pitch 100, low above high, a semicolon in the voice, a quoted syllable
    // with a space, and too few fields.
    for (const char* bad : {"x espeak en+m1 laa 100 7 12 90 45 60\n", "x espeak en+m1 laa 30 7 12 90 60 45\n",
                            "x espeak en;rm laa 30 7 12 90 45 60\n", "x espeak en+m1 'la a' 30 7 12 90 45 60\n",
                            "x espeak en+m1 laa 30\n"}) {
        EXPECT_FALSE(parseVoiceRecipe(bad).error.empty()) << bad;
    }
}

}  // namespace
}  // namespace reviv::eval
