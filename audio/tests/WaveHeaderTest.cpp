/*
 * Checks the WAV reader from raw bytes: each test builds a file image, writes it to a temporary
 * file, opens it with WaveFile and hands it to WaveHeader::parse. It then checks the resulting
 * status, format fields, data offset and size, and lengthMs. Broken or unsupported images must
 * come back as ReadFailed or BadFormat and never as Ok.
 */
#include <gtest/gtest.h>

#include <functional>

#include "WaveTestFiles.h"
#include "audio/WaveFile.h"
#include "audio/WaveHeader.h"

namespace reviv {
namespace {

using namespace test;

// Uses EXPECT rather than ASSERT on open, since a fatal assertion cannot return a value; parse
// then still runs, and its status shows the failure.
WaveHeader parseBytes(const Bytes& bytes) {
    TempFile file(bytes);
    WaveFile wave;
    EXPECT_TRUE(wave.open(file.path()));
    return WaveHeader::parse(wave);
}

// Starts from a valid mono 11025 Hz 16-bit format and applies one change, so each case differs
// from an accepted format only in the fields it names.
WaveFormat with(std::function<void(WaveFormat&)> change) {
    WaveFormat f = pcmFormat(1, 11025, 16);
    change(f);
    return f;
}

struct FormatCase {
    const char* name;
    WaveFormat format;
};

class UnsupportedFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(UnsupportedFormats, AreRefusedAsBadFormat) {
    // Sixty-four bytes of 0x80 form a plausible data chunk, so only the format can be the reason
    // for refusal.
    const WaveHeader h = parseBytes(waveFile(GetParam().format, Bytes(64, 0x80)));
    EXPECT_EQ(h.status, WaveStatus::BadFormat);
}

// BlockAlignTooLarge keeps the byte rate consistent with its block align (11025 * 4 = 44100), so
// only the block align is wrong. ByteRateInconsistent is off by one from the expected 11025 * 2 =
// 22050.
INSTANTIATE_TEST_SUITE_P(
    Checks, UnsupportedFormats,
    ::testing::Values(
        FormatCase{"Rate48000", pcmFormat(1, 48000, 16)},
        FormatCase{"Rate8000", pcmFormat(1, 8000, 8)},
        FormatCase{"Bits4", pcmFormat(1, 11025, 4)},
        FormatCase{"Bits24", pcmFormat(1, 11025, 24)},
        FormatCase{"ThreeChannels", pcmFormat(3, 11025, 16)},
        FormatCase{"NoChannels", pcmFormat(0, 11025, 16)},
        FormatCase{"NotPcm", with([](WaveFormat& f) { f.formatTag = 3; })},
        FormatCase{"BlockAlignTooLarge", with([](WaveFormat& f) { f.blockAlign = 4; f.avgBytesPerSec = 44100; })},
        FormatCase{"BlockAlignZero", with([](WaveFormat& f) { f.blockAlign = 0; f.avgBytesPerSec = 0; })},
        FormatCase{"ByteRateInconsistent", with([](WaveFormat& f) { f.avgBytesPerSec = 22051; })}),
    [](const ::testing::TestParamInfo<FormatCase>& p) { return p.param.name; });

TEST(WaveFormatCheck, AcceptsEverySupportedCombination) {
    for (uint16_t channels : {1, 2})
        for (uint32_t rate : {11025u, 22050u, 44100u})
            for (uint16_t bits : {8, 16}) {
                const WaveFormat f = pcmFormat(channels, rate, bits);
                EXPECT_TRUE(f.supported()) << channels << " " << rate << " " << bits;
                // Values per sample scale with channels and rate: stereo at 44100 Hz gives 2 *
                // 44100 / 11025 = 8, and shift is then 3.
                EXPECT_EQ(f.valuesPerSample(), channels * rate / 11025);
                EXPECT_EQ(1u << f.shift(), f.valuesPerSample());
            }
}

TEST(WaveHeaderParse, FindsFormatAndDataPastOtherChunks) {
    const Bytes data = le16({1, 2, 3});
    // An odd-sized chunk before "fmt " is stepped over with its pad byte.
    const Bytes bytes = riffWave({chunk("LIST", {'I', 'N', 'F'}), fmtChunk(pcmFormat(1, 11025, 16)),
                                  chunk("fact", {0, 0, 0, 0}), chunk("data", data)});
    const WaveHeader h = parseBytes(bytes);
    ASSERT_EQ(h.status, WaveStatus::Ok);
    EXPECT_EQ(h.dataSize, data.size());
    // The data chunk is last and even-sized, so its body ends the file, and the offset is the file
    // size minus the six data bytes.
    EXPECT_EQ(h.dataOffset, bytes.size() - data.size());
    EXPECT_EQ(h.format.samplesPerSec, 11025u);
}

TEST(WaveHeaderParse, AcceptsAFormatChunkOf18Bytes) {
    const Bytes bytes = riffWave({fmtChunk(pcmFormat(2, 22050, 16), 2), chunk("data", le16({5, 6, 7, 8}))});
    const WaveHeader h = parseBytes(bytes);
    ASSERT_EQ(h.status, WaveStatus::Ok);
    EXPECT_EQ(h.format.channels, 2);
    EXPECT_EQ(h.dataSize, 8u);
}

TEST(WaveHeaderParse, DataSizeBeyondTheEndOfTheFileIsReported) {
    // The size field claims 1000000 bytes while only 10 follow; the header still reports the
    // declared size.
    const Bytes bytes = riffWave({fmtChunk(pcmFormat(1, 11025, 8)), chunk("data", Bytes(10, 128), 1000000)});
    const WaveHeader h = parseBytes(bytes);
    ASSERT_EQ(h.status, WaveStatus::Ok);
    EXPECT_EQ(h.dataSize, 1000000u);
    EXPECT_EQ(h.lengthMs(), 90703);  // 1000000 * 1000 / 11025 = 90702.9
}

struct StructureCase {
    const char* name;
    Bytes bytes;
    WaveStatus expected;
};

class BrokenStructures : public ::testing::TestWithParam<StructureCase> {};

TEST_P(BrokenStructures, AreRefusedWithoutReadingOutOfBounds) {
    EXPECT_EQ(parseBytes(GetParam().bytes).status, GetParam().expected);
}

// A valid mono 8-bit format shared by the cases that break something other than the format.
const WaveFormat kMono8 = pcmFormat(1, 11025, 8);

// Short reads of the 12-byte RIFF header give ReadFailed; a complete header with wrong ids or a
// missing chunk gives BadFormat.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenStructures,
    ::testing::Values(
        StructureCase{"Empty", {}, WaveStatus::ReadFailed},
        StructureCase{"ShortHeader", {'R', 'I', 'F', 'F', 4, 0}, WaveStatus::ReadFailed},
        StructureCase{"RiffWithoutFormType", {'R', 'I', 'F', 'F', 4, 0, 0, 0}, WaveStatus::ReadFailed},
        StructureCase{"NotRiff", chunk("MThd", Bytes(6, 0)), WaveStatus::BadFormat},
        StructureCase{"RiffButNotWave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'}, WaveStatus::BadFormat},
        StructureCase{"NoChunks", riffWave({}), WaveStatus::BadFormat},
        StructureCase{"NoFormatChunk", riffWave({chunk("data", {1, 2})}), WaveStatus::BadFormat},
        StructureCase{"FormatChunkOf14Bytes", riffWave({chunk("fmt ", Bytes(14, 1)), chunk("data", {1, 2})}),
                      WaveStatus::BadFormat},
        // The chunk claims 16 bytes but the file ends inside them.
        StructureCase{"TruncatedFormatChunk", riffWave({chunk("fmt ", {1, 0, 1, 0, 0x11, 0x2B}, 16)}),
                      WaveStatus::ReadFailed},
        StructureCase{"NoDataChunk", riffWave({fmtChunk(kMono8)}), WaveStatus::BadFormat},
        StructureCase{"DataBeforeFormat", riffWave({chunk("data", {1, 2}), fmtChunk(kMono8)}),
                      WaveStatus::BadFormat},
        // A chunk header cut short at the end of the file ends the search.
        StructureCase{"TruncatedDataHeader",
                      [] {
                          // Adds only the four id bytes and one size byte of a data chunk header.
                          Bytes b = riffWave({fmtChunk(kMono8)});
                          b.insert(b.end(), {'d', 'a', 't', 'a', 9});
                          return b;
                      }(),
                      WaveStatus::BadFormat},
        // A huge chunk size steps the search past the end of the file.
        StructureCase{"HugeChunkBeforeData",
                      riffWave({fmtChunk(kMono8), chunk("junk", {1, 2}, 0xFFFFFFFF), chunk("data", {1, 2})},
                               0xFFFFFFFF),
                      WaveStatus::BadFormat},
        // Chunks beyond the form's declared size are not its children.
        StructureCase{"DataOutsideTheForm", riffWave({fmtChunk(kMono8), chunk("data", {1, 2})}, 4 + 24),
                      WaveStatus::BadFormat}),
    [](const ::testing::TestParamInfo<StructureCase>& p) { return p.param.name; });

TEST(WaveHeaderParse, LengthIsRoundedToNearestMillisecond) {
    struct Case {
        uint32_t dataSize;
        uint32_t byteRate;
        int32_t ms;
    };
    // Rounding is to the nearest millisecond: 5 bytes at 11025 bytes/s is 0.45 ms and gives 0,
    // while 6 bytes is 0.54 ms and gives 1. The largest size times 1000 exceeds 32 bits, and its
    // expected value of 389566194.9 rounds up.
    for (const Case& c : {Case{0, 11025, 0}, Case{11025, 11025, 1000}, Case{5, 11025, 0}, Case{6, 11025, 1},
                          Case{0xFFFFFFFFu, 11025, 389566195}, Case{176400, 176400, 1000}}) {
        // lengthMs reads only the byte rate and the data size, so the other fields stay at their
        // defaults.
        WaveHeader h;
        h.format.avgBytesPerSec = c.byteRate;
        h.dataSize = c.dataSize;
        EXPECT_EQ(h.lengthMs(), c.ms) << c.dataSize << " / " << c.byteRate;
    }
}

TEST(WaveFileOpen, MissingFileAndFolderFail) {
    WaveFile wave;
    EXPECT_FALSE(wave.open("/nonexistent/folder/none.wav"));
    // failure() holds the system's error text for the last open.
    EXPECT_EQ(wave.failure(), "No such file or directory");
    // An empty file in its own fresh folder; its parent path is that folder, which surely exists.
    TempFile file({});
    // Only a regular file opens: a folder is refused before any read.
    EXPECT_FALSE(wave.open(std::filesystem::path(file.path()).parent_path().string()));
    EXPECT_EQ(wave.failure(), "Is a directory");
    EXPECT_FALSE(wave.isOpen());
    // An empty file still opens, because content is judged only by parsing. A successful open
    // clears the earlier failure text.
    ASSERT_TRUE(wave.open(file.path()));
    EXPECT_EQ(wave.failure(), "");
}

}  // namespace
}  // namespace reviv
