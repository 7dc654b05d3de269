// What a MIDI file that is saved may replace: nothing that is not a MIDI
// file, no file the run must keep, by whatever path or link it is named.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "session/OutputGuard.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

namespace fs = std::filesystem;

// The cases below use this as a whole MIDI file; the length argument keeps the embedded zero
// bytes, where a plain literal would end at the first one.
const std::string kMidiFile("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26);

class OutputGuard : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two draws from the random device name the folder, so runs at the same time do not share
        // one.
        dir_ = fs::temp_directory_path() / ("reviv-guard-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing in TearDown.
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(OutputGuard, OnlyAMidiFileOrNothingIsReplaced) {
    ASSERT_TRUE(test::writeWave(path("take.wav"), std::vector<int16_t>(1000, 0), 11025));
    ASSERT_TRUE(test::writeWave(path("input.wav"), std::vector<int16_t>(1000, 0), 11025));
    std::ofstream(path("voice.stx")) << "[Default]\nVolume=90\n";
    std::ofstream(path("song.mid"), std::ios::binary) << kMidiFile;
    // The first 20 of the 26 bytes make a file that begins as MIDI but is cut short, so it is
    // expected as BrokenMidi.
    std::ofstream(path("torn.mid"), std::ios::binary) << kMidiFile.substr(0, 20);
    // An empty .mid counts as a MIDI file in the table below, so it may be replaced.
    std::ofstream(path("empty.mid"));
    fs::create_symlink(path("take.wav"), path("link-to-audio.mid"));
    fs::create_symlink(path("song.mid"), path("link-to-midi.mid"));
    fs::create_symlink(path("nowhere/x.mid"), path("dangling.mid"));
    // A second name for the input file: the table expects it to be refused as the input file, so a
    // kept file is recognised through the file itself and not through the path that names it.
    fs::create_hard_link(path("input.wav"), path("hard.mid"));
    fs::create_directories(path("folder.mid"));
    ASSERT_EQ(::mkfifo(path("pipe.mid").c_str(), 0600), 0);
    // Each kept path carries the words that the refusal reason uses for it.
    const KeptFiles keep({{path("input.wav"), "the input file"}, {path("voice.stx"), "the settings file"}});

    struct Case {
        const char* name;
        OutputState state;
        std::string reason;  // the start of it
    };
    const Case cases[] = {
        {"new.mid", OutputState::Absent, ""},
        {"song.mid", OutputState::MidiFile, ""},
        {"empty.mid", OutputState::MidiFile, ""},
        {"link-to-midi.mid", OutputState::MidiFile, ""},
        {"torn.mid", OutputState::BrokenMidi, ""},
        {"pipe.mid", OutputState::Special, ""},
        {"take.wav", OutputState::Refused, "exists and is not a MIDI file"},
        {"link-to-audio.mid", OutputState::Refused, "is a link to a file that is not a MIDI file"},
        {"dangling.mid", OutputState::Refused, "is a symbolic link to nothing"},
        {"voice.stx", OutputState::Refused, "is the settings file"},
        {"input.wav", OutputState::Refused, "is the input file"},
        {"hard.mid", OutputState::Refused, "is the input file"},
        {"folder.mid", OutputState::Refused, "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputCheck check = checkOutput(path(c.name), keep);
        EXPECT_EQ(check.state, c.state) << check.reason;
        // rfind at position 0 returns 0 only when the reason starts with the expected text, and an
        // empty expected start always matches.
        EXPECT_EQ(check.reason.rfind(c.reason, 0), 0u) << check.reason;
        if (c.state == OutputState::Refused) {
            // The message is the fixed prefix, the path, a space and the reason just as
            // checkOutput gave it.
            EXPECT_EQ(refusalMessage(path(c.name), check), "the output " + path(c.name) + " " + check.reason);
        }
    }
}

}  // namespace
}  // namespace reviv
