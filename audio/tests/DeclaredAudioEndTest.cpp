// The length a header claims, in every container that states one, against
// the file's own size; and Ogg pages checked whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/DeclaredAudioEnd.h"
#include "audio/WaveFile.h"
#include "testsupport/SoundFiles.h"

namespace reviv {
namespace {

namespace fs = std::filesystem;

// Builds a square wave with a period of 50 values: 25 at +0.3, then 25 at -0.3. This gives
// encoders a signal that is not silent.
std::vector<float> tone(int frames) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (size_t i = 0; i < out.size(); ++i) out[i] = (i % 50 < 25) ? 0.3f : -0.3f;
    return out;
}

class DeclaredEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Uses one directory per process id, so test processes running at once do not share files.
        dir_ = fs::path(testing::TempDir()) / ("reviv-declared-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Whole, every container's claim lies within the file; cut in half, past it.
TEST_F(DeclaredEnd, ACutFileEndsBeforeWhatItsHeaderClaims) {
    struct Case {
        test::SoundFormat format;
        const char* name;
    };
    for (const Case c : {Case{test::SoundFormat::Wav16, "a.wav"}, Case{test::SoundFormat::Aiff, "a.aiff"},
                         Case{test::SoundFormat::Aifc, "a.aifc"}, Case{test::SoundFormat::Au, "a.au"},
                         Case{test::SoundFormat::W64, "a.w64"}, Case{test::SoundFormat::Caf, "a.caf"}}) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / c.name;
        ASSERT_TRUE(test::writeSoundFile(file.string(), c.format, 22050, 2, tone(22050)));
        {
            WaveFile whole;
            ASSERT_TRUE(whole.open(file.string()));
            const uint64_t end = declaredAudioEnd(whole);
            // The 22050 values are interleaved over two channels, which makes 11025 frames. At 2
            // bytes per value that is 44100 bytes, so the claimed end must be at least that.
            EXPECT_GE(end, 22050u * 2) << "the claim covers the samples: 11025 frames of two 16-bit values";
            EXPECT_LE(end, whole.size());
        }
        // Halving the file leaves the header whole but the samples short, so the claim must now
        // exceed the size.
        fs::resize_file(file, fs::file_size(file) / 2);
        WaveFile cut;
        ASSERT_TRUE(cut.open(file.string()));
        EXPECT_GT(declaredAudioEnd(cut), cut.size());
    }
}

// Formats that state no length, and text, claim nothing.
TEST_F(DeclaredEnd, FilesWithoutAClaimGiveNone) {
    const fs::path flac = dir_ / "a.flac";
    ASSERT_TRUE(test::writeSoundFile(flac.string(), test::SoundFormat::Flac, 22050, 1, tone(22050)));
    const fs::path text = dir_ / "a.txt";
    // This text begins like an AIFF form but is not one, so it must claim nothing.
    std::ofstream(text) << "FORM....AIFF but not really";
    for (const fs::path& file : {flac, text}) {
        WaveFile f;
        ASSERT_TRUE(f.open(file.string()));
        EXPECT_EQ(declaredAudioEnd(f), 0u) << file;
    }
}

// A whole Ogg file passes; a changed byte, a cut or a page left out is named.
TEST_F(DeclaredEnd, DamagedOggPagesAreFound) {
    const fs::path file = dir_ / "a.ogg";
    ASSERT_TRUE(test::writeSoundFile(file.string(), test::SoundFormat::OggVorbis, 22050, 1, tone(3 * 22050)));
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The third page: a whole page to leave out.
    size_t third = 0;
    // Each search starts one byte past the last hit. With the first page at 0, the three steps
    // land on the starts of the second, third and fourth pages.
    for (int k = 0; k < 3; ++k) third = bytes.find("OggS", third + 1);
    const size_t fourth = bytes.find("OggS", third + 1);
    // The page after `third` must exist, or there would be no whole page to cut out.
    ASSERT_NE(fourth, std::string::npos);

    struct Case {
        const char* name;
        std::string content;
        const char* damage;  // empty: none
    };
    std::string flipped = bytes;
    // Flips one bit ten bytes before the end, inside the last page, and leaves every page boundary
    // in place.
    flipped[bytes.size() - 10] ^= 0x40;
    const Case cases[] = {
        {"whole", bytes, ""},
        {"a changed byte", flipped, "checksum does not match"},
        {"cut short", bytes.substr(0, bytes.size() - 100), "the file ends inside the Ogg page"},
        {"a page left out", bytes.substr(0, third) + bytes.substr(fourth), "pages are missing"},
        {"bytes that are no page", bytes.substr(0, third) + "garbage" + bytes.substr(third), "are no Ogg page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrites the same path each round, truncating whatever the previous case left there.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        WaveFile f;
        ASSERT_TRUE(f.open(file.string()));
        const std::string found = oggPageDamage(f);
        // An empty damage text means the file must pass with an empty report. Otherwise the report
        // must contain that phrase.
        if (std::string(c.damage).empty()) {
            EXPECT_EQ(found, "");
        } else {
            EXPECT_NE(found.find(c.damage), std::string::npos) << found;
        }
    }
}

}  // namespace
}  // namespace reviv
