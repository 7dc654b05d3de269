// The converter on every audio format it reads: the accepted WAV layouts
// exactly as before, everything else decoded, and bad files refused with
// nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "ConvertProgram.h"
#include "testsupport/Melody.h"
#include "testsupport/SoundFiles.h"
#include "testsupport/WaveFiles.h"

namespace reviv::test {
// Test names and messages show the format's name.
void PrintTo(const SoundFormatInfo& format, std::ostream* out) { *out << format.name; }
}  // namespace reviv::test

namespace reviv {
namespace {

using namespace cli_test;
namespace fs = std::filesystem;

// The melody in every channel, at full scale 12000 / 32768 as the WAV tests have it.
std::vector<float> melodyFrames(int rate, int channels) {
    const std::vector<int16_t> mono = test::renderMelody(kMelody, kMelodyMs, rate, 12000);
    std::vector<float> frames;
    for (int16_t s : mono)
        for (int c = 0; c < channels; ++c) frames.push_back(static_cast<float>(s) / 32768.0f);
    return frames;
}

class FormatConversion : public ConvertProgram, public ::testing::WithParamInterface<test::SoundFormatInfo> {};

TEST_P(FormatConversion, BecomesTheMelodysNotes) {
    const test::SoundFormatInfo& format = GetParam();
    // Opus keeps 48 kHz; the others are written as CD audio is.
    const int rate = format.format == test::SoundFormat::Opus ? 48000 : 44100;
    const std::string input = path(std::string("melody") + format.extension);
    ASSERT_TRUE(test::writeSoundFile(input, format.format, rate, 2, melodyFrames(rate, 2)));
    const ProgramRun r = run(quoted(input) + " " + quoted(path("melody.mid")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Lossy encoders delay the audio by a few milliseconds more.
    expectMelodyNotes(readMidi(path("melody.mid")), format.lossy ? 20 : 14);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatConversion, ::testing::ValuesIn(test::SoundFormats),
                         [](const ::testing::TestParamInfo<test::SoundFormatInfo>& p) { return p.param.name; });

// Every WAV layout the reader accepts keeps the bytes the converter wrote for
// it before other formats were decoded. The references were written by that
// build; REVIV_UPDATE_GOLDEN=1 rewrites them after a deliberate change.
TEST_F(ConvertProgram, AcceptedWavLayoutsKeepTheirBytes) {
    const bool update = std::getenv("REVIV_UPDATE_GOLDEN") != nullptr;
    for (const int rate : {11025, 22050, 44100}) {
        for (const int channels : {1, 2}) {
            for (const int bits : {8, 16}) {
                const std::string name =
                    "layout-" + std::to_string(rate) + "-" + std::to_string(channels) + "-" + std::to_string(bits);
                SCOPED_TRACE(name);
                // The right channel carries the melody at half level, so that the mix matters.
                const std::vector<int16_t> mono = test::renderMelody(kMelody, kMelodyMs, rate, 12000);
                test::Bytes data;
                for (int16_t s : mono) {
                    for (int c = 0; c < channels; ++c) {
                        const int v = c == 0 ? s : s / 2;
                        if (bits == 8) data.push_back(static_cast<uint8_t>((v >> 8) + 128));
                        else test::putLe16(data, static_cast<uint16_t>(v));
                    }
                }
                const test::Bytes file = test::waveFile(
                    test::pcmFields(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate),
                                    static_cast<uint16_t>(bits)),
                    data);
                std::ofstream(path("in.wav"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
                ASSERT_EQ(run("--force " + quoted(path("in.wav")) + " " + quoted(path("out.mid"))).status, 0);
                const fs::path golden = fs::path(REVIV_GOLDEN_DIR) / (name + ".mid");
                if (update) fs::copy_file(path("out.mid"), golden, fs::copy_options::overwrite_existing);
                const std::string expected = readText(golden);
                ASSERT_FALSE(expected.empty()) << golden;
                EXPECT_EQ(readText(path("out.mid")), expected);
            }
        }
    }
}

// Files that cannot be converted whole: a clear message, status 1 and no
// MIDI file, also when some notes were found before the file broke off.
TEST_F(ConvertProgram, BadAudioFilesWriteNothing) {
    // A FLAC file cut in the middle.
    ASSERT_TRUE(test::writeSoundFile(path("cut.flac"), test::SoundFormat::Flac, 44100, 2, melodyFrames(44100, 2)));
    fs::resize_file(path("cut.flac"), fs::file_size(path("cut.flac")) * 2 / 3);
    // A 24-bit WAV whose "data" chunk claims some hours; the file holds seconds.
    ASSERT_TRUE(test::writeSoundFile(path("hours.wav"), test::SoundFormat::Wav24, 44100, 1, melodyFrames(44100, 1)));
    {
        std::fstream f(path("hours.wav"), std::ios::binary | std::ios::in | std::ios::out);
        const std::string bytes((std::istreambuf_iterator<char>(f)), {});
        f.seekp(static_cast<std::streamoff>(bytes.find("data") + 4));
        const char huge[4] = {'\0', '\0', '\0', '\x60'};
        f.write(huge, 4);
    }
    // An MP3 whose length header promises more than the file holds.
    ASSERT_TRUE(test::writeSoundFile(path("short.mp3"), test::SoundFormat::Mp3, 44100, 1, melodyFrames(44100, 1)));
    fs::resize_file(path("short.mp3"), fs::file_size(path("short.mp3")) / 2);
    std::ofstream(path("empty.ogg"), std::ios::binary);
    std::ofstream(path("letter.mp3")) << "Dear reader, this is not a song.\n";

    struct Case {
        const char* input;
        const char* message;
        const char* cause;
    };
    const Case cases[] = {
        {"cut.flac", "Read wave file failed.", "Nothing was written"},
        {"hours.wav", "Read wave file failed.", "before the end of the sample data its header claims"},
        {"short.mp3", "Read wave file failed.", "Nothing was written"},
        {"empty.ogg", "Read wave file failed.", "the file is empty"},
        {"letter.mp3", "Bad wave file format. Supported formats: PCM, Mono|Stereo, 8|16-bit, 11025|22050|44100 Hz.",
         "neither a supported WAV file nor one a decoder reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ProgramRun r = run(quoted(path(c.input)) + " " + quoted(path("out.mid")));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string(c.message) + "\n" + path(c.input) + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("out.mid")));
    }
}

}  // namespace
}  // namespace reviv
