// Batches: many files into one folder at once, a summary, the exit status,
// existing outputs kept unless forced.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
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

// The MIDI files below `dir`, relative, sorted, with their bytes.
std::vector<std::pair<std::string, std::string>> midiFilesBelow(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    if (!fs::exists(dir)) return files;
    for (const std::string& name : filesBelow(dir))
        if (fs::path(name).extension() == ".mid") files.emplace_back(name, readText(dir / name));
    return files;
}

// The converter started with `args` (no shell between), its standard error
// into `errFile`; the process id.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args, const std::string& errFile) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

int exitStatusOf(pid_t pid) {
    int raw = 0;
    if (waitpid(pid, &raw, 0) != pid) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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

    // `count` takes of three minutes in "long/", a tenth of a second or more
    // each to convert, so that a batch of them can be stopped with work left;
    // returns what one whole batch of them writes into "whole/".
    std::vector<std::pair<std::string, std::string>> writeLongTakes(int count) {
        std::vector<int16_t> longTake;
        const std::vector<int16_t> once = test::renderMelody(kMelody, kMelodyMs, 11025, 12000);
        for (int k = 0; k < 75; ++k) longTake.insert(longTake.end(), once.begin(), once.end());
        fs::create_directories(path("long"));
        for (int k = 0; k < count; ++k)
            EXPECT_TRUE(test::writeWave(path("long/take" + std::to_string(k) + ".wav"), longTake, 11025));
        EXPECT_EQ(exitStatusOf(startProgram(program_, {"-r", path("long"), "--out-dir", path("whole")},
                                            path("whole.err"))),
                  0)
            << readText(path("whole.err"));
        return midiFilesBelow(path("whole"));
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
        ASSERT_EQ(run("--force " + quoted(path(std::string("in/") + name)) + " " + quoted(path("alone.mid"))).status, 0);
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
                                    "--jobs 2 " + quoted(path("in/song.wav")) + " " + quoted(path("x.mid"))}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run(args).status, 2);
    }
}

// A MIDI file that exists is kept as it is unless --force (a batch run again
// goes on where it stopped); a forced batch replaces it whole and leaves no
// temporary file beside it.
TEST_F(ConvertBatch, ExistingOutputsAreKeptUnlessForced) {
    fs::create_directories(path("out"));
    const std::string earlier("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26);
    std::ofstream(path("out/song.mid"), std::ios::binary) << earlier;
    const std::string args = quoted(path("in/song.wav")) + " --out-dir " + quoted(path("out"));
    const ProgramRun kept = run(args);
    EXPECT_EQ(kept.status, 0);
    EXPECT_NE(kept.err.find("1 file: 0 converted, 1 kept, 0 nothing recorded, 0 failed"), std::string::npos)
        << kept.err;
    EXPECT_EQ(readText(path("out/song.mid")), earlier);

    const ProgramRun forced = run("--force " + args);
    EXPECT_EQ(forced.status, 0) << forced.err;
    expectMelodyNotes(readMidi(path("out/song.mid")));
    EXPECT_EQ(filesBelow(path("out")), std::vector<std::string>{"song.mid"});
}

// N shards as separate processes at once, sharing the output folder as N
// machines share a network folder, write exactly the files of one batch, byte
// for byte; each tells only of its own files.
TEST_F(ConvertBatch, ShardsTogetherWriteWhatOneBatchWrites) {
    const std::vector<std::string> batch = {"--jobs", "1", "-r", path("in")};
    std::vector<std::string> whole = batch;
    whole.insert(whole.end(), {"--out-dir", path("whole")});
    ASSERT_EQ(exitStatusOf(startProgram(program_, whole, path("whole.err"))), 1) << readText(path("whole.err"));
    const auto expected = midiFilesBelow(path("whole"));
    ASSERT_EQ(expected.size(), 3u);

    for (const int count : {2, 3, 7}) {
        SCOPED_TRACE(std::to_string(count) + " shards");
        fs::remove_all(path("shared"));
        std::vector<pid_t> shards;
        for (int index = 0; index < count; ++index) {
            std::vector<std::string> args = batch;
            args.insert(args.end(),
                        {"--shard", std::to_string(index) + "/" + std::to_string(count), "--out-dir", path("shared")});
            shards.push_back(startProgram(program_, args, path("shard" + std::to_string(index) + ".err")));
            ASSERT_GT(shards.back(), 0);
        }
        size_t told = 0;
        for (int index = 0; index < count; ++index) {
            const int status = exitStatusOf(shards[static_cast<size_t>(index)]);
            const std::string err = readText(path("shard" + std::to_string(index) + ".err"));
            // The five files in name order: song.flac, song.wav, broken.mp3
            // (fails), quiet.wav (records nothing), take1.ogg.
            bool holdsBroken = false, onlyQuiet = true;
            for (int place = index; place < 5; place += count) {
                holdsBroken |= place == 2;
                onlyQuiet &= place == 3;
            }
            EXPECT_EQ(status, holdsBroken ? 1 : onlyQuiet && index == 3 ? 3 : 0) << err;
            unsigned files = 0;
            if (std::sscanf(err.c_str(), "%u file", &files) == 1) told += files;  // "0 files: shard ..." too
        }
        EXPECT_EQ(told, 5u) << "each file in one shard's summary";
        EXPECT_EQ(midiFilesBelow(path("shared")), expected);
    }
}

// A shard stopped dead in the middle (its machine gone) and started again
// keeps what it wrote and converts the rest: the set is complete and the same
// as one batch writes.
TEST_F(ConvertBatch, AnInterruptedShardStartedAgainCompletesTheSet) {
    // The shard is stopped with most of its work left to do.
    constexpr int kTakes = 6;
    const auto expected = writeLongTakes(kTakes);
    ASSERT_EQ(expected.size(), static_cast<size_t>(kTakes));

    const std::vector<std::string> shard = {"--jobs", "1", "--shard", "0/1", "-r", path("long"), "--out-dir",
                                            path("out")};
    const pid_t first = startProgram(program_, shard, path("first.err"));
    ASSERT_GT(first, 0);
    while (midiFilesBelow(path("out")).empty() && waitpid(first, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    const size_t before = midiFilesBelow(path("out")).size();
    ASSERT_GE(before, 1u);
    ASSERT_LT(before, static_cast<size_t>(kTakes)) << "the shard ended before it could be stopped";

    const ProgramRun again =
        run("--jobs 1 --shard 0/1 -r " + quoted(path("long")) + " --out-dir " + quoted(path("out")));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find(std::to_string(kTakes) + " files: " + std::to_string(kTakes - before) + " converted, " +
                             std::to_string(before) +
                             " kept, 0 nothing recorded, 0 failed\n"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(midiFilesBelow(path("out")), expected);
}

// Ctrl-C, a kill or a closed terminal in the middle of a batch: the batch
// ends in order (its summary, the status 128 + the signal, no temporary file)
// and a plain run again converts the rest, keeping what was finished.
TEST_F(ConvertBatch, ASignalEndsTheBatchInOrderAndARunAgainCompletesIt) {
    constexpr int kTakes = 8;
    const auto expected = writeLongTakes(kTakes);
    ASSERT_EQ(expected.size(), static_cast<size_t>(kTakes));

    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string out = path("out" + std::to_string(signal));
        const std::vector<std::string> batch = {"--jobs", "2", "-r", path("long"), "--out-dir", out};
        const pid_t pid = startProgram(program_, batch, path("stopped.err"));
        ASSERT_GT(pid, 0);
        // Stopped once the first outputs are there, with conversions under way.
        while (midiFilesBelow(out).empty() && waitpid(pid, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(::kill(pid, signal), 0);
        int raw = 0;
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        const std::string err = readText(path("stopped.err"));
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal itself: " << err;
        EXPECT_EQ(WEXITSTATUS(raw), 128 + signal) << err;

        const size_t done = midiFilesBelow(out).size();
        ASSERT_GE(done, 1u);
        ASSERT_LT(done, static_cast<size_t>(kTakes)) << "the batch ended before it could be stopped";
        EXPECT_NE(err.find(std::to_string(kTakes) + " files: " + std::to_string(done) +
                           " converted, 0 nothing recorded, 0 failed, " + std::to_string(kTakes - done) +
                           " not converted (interrupted)\n"),
                  std::string::npos)
            << err;
        for (const std::string& name : filesBelow(out)) EXPECT_EQ(fs::path(name).extension(), ".mid") << name;
        // What was written is complete: the same as the batch that ran through.
        for (const auto& [name, bytes] : midiFilesBelow(out)) {
            const auto same = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == name; });
            ASSERT_NE(same, expected.end()) << name;
            EXPECT_EQ(bytes, same->second) << name;
        }

        const ProgramRun again = run("--jobs 2 -r " + quoted(path("long")) + " --out-dir " + quoted(out));
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_NE(again.err.find(std::to_string(kTakes) + " files: " + std::to_string(kTakes - done) + " converted, " +
                                 std::to_string(done) + " kept, 0 nothing recorded, 0 failed\n"),
                  std::string::npos)
            << again.err;
        EXPECT_EQ(midiFilesBelow(out), expected);
    }
}

}  // namespace
}  // namespace reviv
