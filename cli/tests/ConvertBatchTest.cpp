// Batches: many files into one folder at once, a summary, the exit status,
// existing outputs kept unless forced.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConvertProgram.h"
#include "testsupport/Melody.h"
#include "testsupport/SoundFiles.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

using namespace cli_test;
namespace fs = std::filesystem;

std::vector<float> melodyFrames(int rate) {
    std::vector<float> frames;
    for (int16_t s : test::renderMelody(kMelody, kMelodyMs, rate, 12000)) frames.push_back(static_cast<float>(s) / 32768.0f);
    return frames;
}

// Every file below `dir`, relative, sorted.
std::vector<std::string> filesBelow(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) names.push_back(e.path().lexically_relative(dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

class ConvertBatch : public ConvertProgram {
protected:
    void SetUp() override {
        ConvertProgram::SetUp();
        fs::create_directories(path("in/takes"));
        writeMelody(path("in/song.wav"));
        ASSERT_TRUE(test::writeSoundFile(path("in/song.flac"), test::SoundFormat::Flac, 44100, 1, melodyFrames(44100)));
        ASSERT_TRUE(test::writeSoundFile(path("in/takes/take1.ogg"), test::SoundFormat::OggVorbis, 44100, 1,
                                         melodyFrames(44100)));
        ASSERT_TRUE(test::writeWave(path("in/takes/quiet.wav"), std::vector<int16_t>(11025, 0), 11025));
        std::ofstream(path("in/takes/broken.mp3")) << "no sound in here\n";
        std::ofstream(path("in/notes.txt")) << "not audio, not looked at\n";
    }
};

// A mix of good, silent and bad files: a MIDI file for each good one, equal to
// what a conversion alone writes, the summary, status 1.
TEST_F(ConvertBatch, MixedFilesGiveTheirOutputsAndASummary) {
    const ProgramRun r = run("--jobs 2 -r " + quoted(path("in")) + " --out-dir " + quoted(path("out")));
    EXPECT_EQ(r.status, 1) << r.err;
    // song.wav and song.flac would both be song.mid: each keeps its extension.
    EXPECT_EQ(filesBelow(path("out")),
              (std::vector<std::string>{"song.flac.mid", "song.wav.mid", "takes/take1.mid"}));
    EXPECT_NE(r.err.find("5 files: 3 converted, 1 nothing recorded, 1 failed\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing recorded: " + path("in/takes/quiet.wav") + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("failed: " + path("in/takes/broken.mp3") +
                         "\n  Bad wave file format. Supported formats: PCM, Mono|Stereo, 8|16-bit, "
                         "11025|22050|44100 Hz.\n  " +
                         path("in/takes/broken.mp3") + ": neither a supported WAV file"),
              std::string::npos)
        << r.err;

    for (const char* name : {"song.flac", "song.wav", "takes/take1.ogg"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run(quoted(path(std::string("in/") + name)) + " " + quoted(path("alone.mid"))).status, 0);
        const std::string batchName =
            std::string(name) == "takes/take1.ogg" ? "out/takes/take1.mid" : std::string("out/") + name + ".mid";
        EXPECT_EQ(readText(path(batchName)), readText(path("alone.mid")));
        expectMelodyNotes(readMidi(path(batchName)), 20);
    }
}

TEST_F(ConvertBatch, ExitStatusTellsWhatHappenedToTheWhole) {
    struct Case {
        const char* name;
        std::string inputs;
        int status;
        const char* summary;
    };
    const Case cases[] = {
        {"all written", quoted(path("in/song.wav")) + " " + quoted(path("in/song.flac")), 0,
         "2 files: 2 converted, 0 nothing recorded, 0 failed\n"},
        {"none recorded", quoted(path("in/takes/quiet.wav")), 3, "1 file: 0 converted, 1 nothing recorded, 0 failed\n"},
        {"one failed", quoted(path("in/song.wav")) + " " + quoted(path("in/takes/broken.mp3")), 1,
         "2 files: 1 converted, 0 nothing recorded, 1 failed\n"},
        {"missing file", quoted(path("in/gone.flac")), 1, "1 file: 0 converted, 0 nothing recorded, 1 failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path("out"));
        const ProgramRun r = run(c.inputs + " --out-dir " + quoted(path("out")));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.summary), std::string::npos) << r.err;
    }
    // Usage errors: no inputs, a folder that is not one, options without --out-dir.
    for (const std::string& args : {std::string("--out-dir ") + quoted(path("out")),
                                    "-r " + quoted(path("in/song.wav")) + " --out-dir " + quoted(path("out")),
                                    "--force " + quoted(path("in/song.wav")) + " " + quoted(path("x.mid"))}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run(args).status, 2);
    }
}

// An output that exists is left as it is unless --force; a forced batch
// replaces it whole and leaves no temporary file beside it.
TEST_F(ConvertBatch, ExistingOutputsAreKeptUnlessForced) {
    fs::create_directories(path("out"));
    std::ofstream(path("out/song.mid")) << "keep me";
    const std::string args = quoted(path("in/song.wav")) + " --out-dir " + quoted(path("out"));
    const ProgramRun kept = run(args);
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find(path("out/song.mid") + " exists; --force replaces it"), std::string::npos) << kept.err;
    EXPECT_EQ(readText(path("out/song.mid")), "keep me");

    const ProgramRun forced = run("--force " + args);
    EXPECT_EQ(forced.status, 0) << forced.err;
    expectMelodyNotes(readMidi(path("out/song.mid")));
    EXPECT_EQ(filesBelow(path("out")), std::vector<std::string>{"song.mid"});
}

}  // namespace
}  // namespace reviv
