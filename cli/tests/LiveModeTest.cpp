// revivaruvivodi-convert live on a private sound server: a melody played into
// its null sink is heard from the sink's monitor, printed as it is sent, and
// saved at SIGINT as the notes the converter finds in the same file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "ConvertProgram.h"
#include "testsupport/Eventually.h"
#include "testsupport/JackTestServer.h"
#include "testsupport/PulseTestServer.h"
#include "testsupport/Melody.h"
#include "testsupport/WaveFiles.h"

extern char** environ;

namespace reviv {
namespace {

using namespace cli_test;
using namespace std::chrono_literals;

class LiveMode : public ConvertProgram {
protected:
    void SetUp() override {
        ConvertProgram::SetUp();
        if (!server_.start()) GTEST_SKIP() << "no private sound server on this machine: " << server_.why();
        // The synthesizer plays into a sink of its own, so that the input hears the melody alone.
        ASSERT_TRUE(server_.pactl({"load-module", "module-null-sink", "sink_name=synth"}));
        ASSERT_TRUE(server_.pactl({"set-default-sink", "synth"}));
    }

    // Starts the live mode with `args`; its output goes to live.out and live.err.
    pid_t start(const std::vector<std::string>& args) {
        std::vector<std::string> all{REVIV_CONVERT_EXE, "live"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, path("live.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, path("live.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return error == 0 ? pid : -1;
    }

    static int exitStatus(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    // Waits until the live mode says it listens; false (it was killed) when it did not start.
    bool waitListening(pid_t live) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (readText(path("live.err")).find("Listening") == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(live, SIGKILL);
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    test::PulseTestServer server_;
};

// Note-ons as (key, milliseconds from the first one).
std::vector<std::pair<int, double>> onsets(const ReadBack& midi) {
    std::vector<std::pair<int, double>> ons;
    for (const NoteEvent& e : midi.notes)
        if (e.on) ons.emplace_back(e.note, e.tick * 5.0);  // 5 ms a tick in a new document
    for (size_t k = ons.size(); k-- > 0;) ons[k].second -= ons.front().second;
    return ons;
}

TEST_F(LiveMode, ListsTheEntriesItTakes) {
    const ProgramRun r = run("live --list");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("input\tWave Mapper\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("input\t") + test::PulseTestServer::MonitorDescription + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("midi-out\tMIDI Mapper\n"), std::string::npos) << r.out;

    const ProgramRun missing = run("live --input 'No Such Input'");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no --input entry \"No Such Input\""), std::string::npos) << missing.err;
}

TEST_F(LiveMode, AMelodyIsHeardPrintedAndSavedAsTheConverterFindsIt) {
    const std::vector<test::MelodyNote> melody = {{55, 300, 400}, {60, 800, 400}, {64, 1300, 400},
                                                  {67, 1800, 400}, {72, 2300, 500}, {67, 3000, 400}};
    const std::string wav = path("melody.wav");
    ASSERT_TRUE(test::writeWave(wav, test::renderMelody(melody, 3600, 44100, 12000), 44100));
    const ProgramRun converted = run(quoted(wav) + " " + quoted(path("converted.mid")));
    ASSERT_EQ(converted.status, 0) << converted.err;

    const pid_t live = start({"--input", test::PulseTestServer::MonitorDescription, "--record", path("take.mid")});
    ASSERT_GT(live, 0);
    ASSERT_TRUE(waitListening(live)) << "the live mode did not start: " << readText(path("live.err"));
    ASSERT_TRUE(server_.playWhole(wav));
    ASSERT_EQ(kill(live, SIGINT), 0);
    ASSERT_EQ(exitStatus(live), 0) << readText(path("live.err"));

    // Printed as sent: a note-on line per note, its name and key.
    const std::string printed = readText(path("live.out"));
    EXPECT_NE(printed.find("on   G3    55"), std::string::npos) << printed;
    EXPECT_NE(printed.find("on   C5    72"), std::string::npos) << printed;

    // Saved: the converter's notes, by pitch and onset relative to the first
    // note (the take starts with the program, the file with the melody).
    const auto found = onsets(readMidi(path("take.mid")));
    const auto expected = onsets(readMidi(path("converted.mid")));
    ASSERT_FALSE(expected.empty());
    std::vector<bool> used(found.size(), false);
    size_t matched = 0;
    for (const auto& [key, ms] : expected)
        for (size_t k = 0; k < found.size(); ++k)
            if (!used[k] && found[k].first == key && std::abs(found[k].second - ms) <= 50) {
                used[k] = true;
                ++matched;
                break;
            }
    const double f1 = 2.0 * double(matched) / double(found.size() + expected.size());
    EXPECT_GE(f1, 0.85) << matched << " of " << expected.size() << " converted notes, " << found.size()
                        << " live";
}

// Ending the live mode by a kill or a closed terminal saves the take as
// Ctrl-C does: whole, with its notes, and no temporary file beside it.
TEST_F(LiveMode, TheTakeIsSavedWhateverSignalEndsIt) {
    const std::vector<test::MelodyNote> melody = {{60, 300, 400}, {64, 800, 400}, {67, 1300, 500}};
    const std::string wav = path("melody.wav");
    ASSERT_TRUE(test::writeWave(wav, test::renderMelody(melody, 2200, 44100, 12000), 44100));
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string take = path("take" + std::to_string(signal) + ".mid");
        const pid_t live = start({"--input", test::PulseTestServer::MonitorDescription, "--record", take});
        ASSERT_GT(live, 0);
        ASSERT_TRUE(waitListening(live)) << "the live mode did not start: " << readText(path("live.err"));
        ASSERT_TRUE(server_.playWhole(wav));
        ASSERT_EQ(kill(live, signal), 0);
        ASSERT_EQ(exitStatus(live), 0) << readText(path("live.err"));
        EXPECT_NE(readText(path("live.err")).find("Saved the take as " + take), std::string::npos)
            << readText(path("live.err"));
        std::vector<int> keys;
        for (const NoteEvent& e : readMidi(take).notes)
            if (e.on) keys.push_back(e.note);
        EXPECT_EQ(keys, (std::vector<int>{60, 64, 67}));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// With a JACK server running, the program offers a port of its own there: a
// client connected to it receives the notes of a melody sung into the input.
TEST_F(LiveMode, AJackClientOnTheProgramsOwnPortReceivesTheNotes) {
    std::signal(SIGPIPE, SIG_IGN);  // the listener's library writes to the server's sockets
    test::JackTestServer jack;
    if (!jack.start()) GTEST_SKIP() << "no private JACK server on this machine: " << jack.why();
    const char* const ownPort = "Revivaruvivodi Converter (JACK)";
    const ProgramRun listed = run("live --list");
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find(std::string("midi-out\t") + ownPort + "\n"), std::string::npos) << listed.out;

    const std::vector<test::MelodyNote> melody = {{60, 300, 400}, {64, 800, 400}, {67, 1300, 400}, {72, 1800, 500}};
    const std::string wav = path("melody.wav");
    ASSERT_TRUE(test::writeWave(wav, test::renderMelody(melody, 2600, 44100, 12000), 44100));
    const pid_t live = start({"--input", test::PulseTestServer::MonitorDescription, "--midi-out", ownPort});
    ASSERT_GT(live, 0);
    ASSERT_TRUE(waitListening(live)) << "the live mode did not start: " << readText(path("live.err"));
    test::JackMidiListener listener;
    ASSERT_TRUE(listener.connect("Revivaruvivodi:Revivaruvivodi Converter")) << listener.why();
    ASSERT_TRUE(server_.playWhole(wav));
    // Ended once the last note has been switched off.
    const auto lastNoteEnded = [&] {
        for (const std::vector<uint8_t>& m : listener.messages()) {
            const bool off = m.size() == 3 && ((m[0] & 0xF0) == 0x80 || ((m[0] & 0xF0) == 0x90 && m[2] == 0));
            if (off && m[1] == 72) return true;
        }
        return false;
    };
    EXPECT_TRUE(test::eventually(lastNoteEnded)) << "the last note was not switched off";
    ASSERT_EQ(kill(live, SIGINT), 0);
    ASSERT_EQ(exitStatus(live), 0) << readText(path("live.err"));

    std::vector<int> keys;
    for (const std::vector<uint8_t>& m : listener.messages())
        if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] != 0) keys.push_back(m[1]);
    EXPECT_EQ(keys, (std::vector<int>{60, 64, 67, 72}));
}

}  // namespace
}  // namespace reviv
