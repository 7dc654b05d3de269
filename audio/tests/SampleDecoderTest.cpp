/*
 * Checks how SampleDecoder turns raw PCM bytes into engine samples. It covers 8 or 16 bits, one or
 * two channels, and 11025, 22050 or 44100 Hz. Each 8-bit value becomes (byte − 128) × 256, and
 * 16-bit values are little-endian signed. Each group of channel and rate values is summed and
 * arithmetically shifted into one sample. Unfinished groups and odd bytes are held back, not
 * emitted. Fixed cases check exact values, including when split into two pieces at every point. A
 * seeded random test checks all twelve formats against a plain reference loop.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "WaveTestFiles.h"
#include "audio/SampleDecoder.h"

namespace reviv {
namespace {

using test::Bytes;
using test::le16;
using test::pcmFormat;

// Each input byte yields at most one sample (8-bit mono at 11025 Hz), so one slot per byte is
// enough. decode returns how many it wrote, and resize trims to that.
std::vector<float> decodeAll(const WaveFormat& f, const Bytes& bytes) {
    SampleDecoder decoder(f);
    std::vector<float> out(bytes.size() + 1);
    out.resize(decoder.decode(bytes.data(), bytes.size(), out.data()));
    return out;
}

struct DecodeCase {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    Bytes bytes;
    std::vector<float> expected;
};

class SampleDecoderCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SampleDecoderCases, FeedsTheExactEngineSamples) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(decodeAll(pcmFormat(c.channels, c.rate, c.bits), c.bytes), c.expected);
}

// The same bytes delivered in two pieces, split anywhere, give the same samples.
TEST_P(SampleDecoderCases, PiecesSplitAnywhereGiveTheSameSamples) {
    const DecodeCase& c = GetParam();
    const WaveFormat f = pcmFormat(c.channels, c.rate, c.bits);
    // Split runs from 0 to the full size, so an empty first or second piece is included. A 16-bit
    // value or a group cut between the calls must be carried over in the decoder.
    for (size_t split = 0; split <= c.bytes.size(); ++split) {
        SampleDecoder decoder(f);
        std::vector<float> out(c.bytes.size() + 2);
        size_t n = decoder.decode(c.bytes.data(), split, out.data());
        // The second call writes after the n samples already produced, so the two outputs join in
        // order.
        n += decoder.decode(c.bytes.data() + split, c.bytes.size() - split, out.data() + n);
        out.resize(n);
        EXPECT_EQ(out, c.expected) << "split at " << split;
    }
}

// Worked values: at 44100 Hz mono, (1+2+3+4)>>2 = 2 and (5+6+7+8)>>2 = 6. At 22050 Hz,
// (100+101)>>1 = 100, and the lone 7 waits. In Stereo8At22050, 3 × −32768 + (1−128) × 256 =
// −130816, and >>2 gives −32704.
INSTANTIATE_TEST_SUITE_P(
    Formats, SampleDecoderCases,
    ::testing::Values(
        DecodeCase{"Mono8Offset", 1, 11025, 8, {0, 128, 255}, {-32768, 0, 32512}},
        DecodeCase{"Mono16LittleEndian", 1, 11025, 16, {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F},
                   {0x1234, -1, -32768, 32767}},
        // -3 + 0 shifted right arithmetically is -2, not -1.
        DecodeCase{"Stereo16MixesWithArithmeticShift", 2, 11025, 16, le16({-3, 0, 5, 4}), {-2, 4}},
        DecodeCase{"Mono16At22050AveragesNeighbours", 1, 22050, 16, le16({-1, 0, 100, 101, 7}), {-1, 100}},
        // Ten samples at 44100 Hz make two engine samples; the last two are dropped.
        DecodeCase{"Mono16At44100DropsIncompleteGroup", 1, 44100, 16,
                   le16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {2, 6}},
        DecodeCase{"Stereo16At44100SumsEightValues", 2, 44100, 16,
                   le16({-32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, 1, 2, 3, 4, 5, 6, 7, 9}),
                   {-32768, 4}},
        DecodeCase{"Stereo8At11025", 2, 11025, 8, {0, 255, 129, 128}, {-128, 128}},
        DecodeCase{"Stereo8At22050", 2, 22050, 8, {0, 0, 0, 1}, {-32768 + 64}},
        // A trailing odd byte of 16-bit data is never emitted.
        DecodeCase{"Mono16DropsOddByte", 1, 11025, 16, {0x01, 0x00, 0x7F}, {1}}),
    [](const ::testing::TestParamInfo<DecodeCase>& p) { return p.param.name; });

// Every accepted format, random bytes in random pieces: the decoder gives
// exactly the samples of the plain definition, value by value.
TEST(SampleDecoder, AnyPiecesOfAnyFormatMatchTheDefinition) {
    std::mt19937 rng(1234);
    for (const uint16_t bits : {uint16_t{8}, uint16_t{16}})
        for (const uint16_t channels : {uint16_t{1}, uint16_t{2}})
            for (const uint32_t rate : {11025u, 22050u, 44100u}) {
                SCOPED_TRACE(std::to_string(bits) + " bit, " + std::to_string(channels) + " channels, " +
                             std::to_string(rate) + " Hz");
                const WaveFormat f = pcmFormat(channels, rate, bits);
                // An odd byte count, so the 16-bit formats always end on a byte that must not be
                // decoded.
                Bytes bytes(4099);
                for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());

                // The definition: values in order, each group summed and shifted.
                std::vector<float> expected;
                const size_t valueBytes = bits / 8;
                // Values summed per engine sample. Per the cases above, this is eight for stereo
                // at 44100 Hz and one for mono at 11025 Hz.
                const size_t group = f.valuesPerSample();
                int32_t sum = 0;
                size_t inGroup = 0;
                for (size_t k = 0; k + valueBytes <= bytes.size(); k += valueBytes) {
                    // 8-bit data is unsigned around 128 and scaled by 256. 16-bit data is two
                    // little-endian bytes read as a signed value.
                    sum += bits == 8 ? (bytes[k] - 128) * 256 : int16_t(bytes[k] | (bytes[k + 1] << 8));
                    if (++inGroup == group) {
                        // A sample is pushed only when its group is complete, so a trailing part
                        // group never appears in the expected values.
                        expected.push_back(static_cast<float>(sum >> f.shift()));
                        sum = 0;
                        inGroup = 0;
                    }
                }

                // The first ten trials cut the bytes into pieces of 1 to 7, which often splits
                // values and groups. The last ten use pieces of up to 300.
                for (int trial = 0; trial < 20; ++trial) {
                    SampleDecoder decoder(f);
                    std::vector<float> out(bytes.size());
                    size_t written = 0;
                    for (size_t at = 0; at < bytes.size();) {
                        // The min keeps the last piece within the bytes that remain.
                        const size_t piece = std::min<size_t>(bytes.size() - at, 1 + rng() % (trial < 10 ? 7 : 300));
                        written += decoder.decode(bytes.data() + at, piece, out.data() + written);
                        at += piece;
                    }
                    out.resize(written);
                    ASSERT_EQ(out, expected) << "trial " << trial;
                }
            }
}

}  // namespace
}  // namespace reviv
