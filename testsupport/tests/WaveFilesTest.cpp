// WAV bytes built in code: the canonical 16-bit PCM file, a streamed file
// equal to one written at once, and RIFF chunk padding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/FileBytes.h"
#include "testsupport/WaveFiles.h"

namespace reviv::test {
namespace {

// Fixture giving each test its own temporary folder, named from the random seed and the test's
// name and removed with its contents after the test.
class WaveFiles : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(folder_, ec);
    }
    std::string path(const std::string& name) {
        // The folder is created on first use, so a test that never asks for a path leaves nothing
        // to remove.
        std::filesystem::create_directories(folder_);
        return (folder_ / name).string();
    }

private:
    std::filesystem::path folder_ = std::filesystem::temp_directory_path() /
                                    ("reviv-wavefiles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(WaveFiles, MonoFileIsTheCanonicalHeaderThenLittleEndianSamples) {
    ASSERT_TRUE(writeWave(path("a.wav"), {1, -2, 0x1234}, 22050));
    // 42 is 36 + 6 data bytes, 22 56 is 22050, 44 AC is 44100 bytes per second, and -2 is stored
    // as FE FF.
    const Bytes expected = {'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                            1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0,
                            'd', 'a', 't', 'a', 6, 0, 0, 0, 1, 0, 0xFE, 0xFF, 0x34, 0x12};
    EXPECT_EQ(readFile(path("a.wav")), expected);
    // The same bytes built in memory, so the streamed writer and the chunk builders must agree.
    EXPECT_EQ(waveFile(pcmFields(1, 22050, 16), le16({1, -2, 0x1234})), expected);
}

TEST_F(WaveFiles, StreamedStereoFileEqualsOneWrittenAtOnce) {
    std::vector<int16_t> samples(2 * 1000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 37 - 20000);
    ASSERT_TRUE(writeWave(path("whole.wav"), samples, 44100, 2));
    {
        WaveFileWriter writer(path("blocks.wav"), 44100, 2, 1000);
        // The split after 600 samples falls on a stereo frame boundary.
        writer.write(std::span<const int16_t>(samples).first(600));
        writer.write(std::span<const int16_t>(samples).subspan(600));
        ASSERT_TRUE(writer.ok());
    }
    const Bytes whole = readFile(path("whole.wav"));
    EXPECT_EQ(readFile(path("blocks.wav")), whole);
    // 44 header bytes plus 2000 samples of 2 bytes each.
    ASSERT_EQ(whole.size(), 44u + 4000u);
    EXPECT_EQ(whole[22], 2);   // channels
    EXPECT_EQ(whole[32], 4);   // block align
    // The byte rate at offsets 28 to 30 is 44100 Hz × 4-byte frames.
    EXPECT_EQ(whole[28] | whole[29] << 8 | whole[30] << 16, 44100 * 4);
}

TEST(WaveChunks, OddBodiesArePaddedAndSizesCanBeWrong) {
    EXPECT_EQ(waveChunk("LIST", {'I', 'N', 'F'}), (Bytes{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'I', 'N', 'F', 0}));
    // A size field of 1000 is written as E8 03 though the body has 2 bytes; an even body gets no
    // pad.
    EXPECT_EQ(waveChunk("data", {1, 2}, 1000), (Bytes{'d', 'a', 't', 'a', 0xE8, 3, 0, 0, 1, 2}));
    // 8 chunk header bytes, the 16 PCM field bytes and 2 extra bytes.
    EXPECT_EQ(fmtChunk(pcmFields(2, 11025, 8), 2).size(), 8u + 16u + 2u);
    // The RIFF size field is forced to 4 though the form is larger.
    const Bytes form = riffWave({waveChunk("junk", {1})}, 4);
    EXPECT_EQ(form, (Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k', 1, 0, 0, 0, 1, 0}));
}

}  // namespace
}  // namespace reviv::test
