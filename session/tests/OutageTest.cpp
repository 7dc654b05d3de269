// The session through a sound-server outage, on in-process devices: the
// output and capture come back by themselves as the user left them, every
// device message says why, and nothing the program did by itself while a
// device was gone reaches the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WiredRig.h"
#include "testsupport/SmfBuilder.h"

namespace reviv {
namespace {

namespace fs = std::filesystem;

constexpr const char* NoServer = "No sound server answers at unix:/tmp/elsewhere/native (tried: ...).";

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The devices of one program run, on a profile that outlives them.
struct ProgramRun {
    explicit ProgramRun(Profile& profile, std::vector<WaveInDeviceInfo> inputs = {}) {
        waveIn.setDevices(std::move(inputs));
        session = std::make_unique<Session>(SessionDevices{waveIn, outs, streams, speaker}, profile, host);
    }
    // The server goes: the synthesizer cannot open, the sources are gone.
    void serverGone() {
        outs.failOpen(MidiMapperId, MidiOutResult::NoPort);
        outs.setFailureCause(NoServer);
        waveIn.setFailureCause(NoServer);
        waveIn.setDevices({});
    }
    // It comes back with `inputs`; the session hears of it as from the device watch.
    void serverBack(std::vector<WaveInDeviceInfo> inputs) {
        outs.failOpen(MidiMapperId, MidiOutResult::Ok);
        waveIn.setDevices(std::move(inputs));
        session->run({SessionTask::Kind::RefreshDevices});
    }
    FakeMidiOutSystem outs;
    TimedMidiStreamSystem streams{outs};
    FakeSpeaker speaker;
    FakeWaveInSystem waveIn;
    test::RigHost host;
    std::unique_ptr<Session> session;
};

class Outage : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = fs::path(::testing::TempDir()) / ("reviv-outage-" + std::to_string(::getpid()) + ".cfg");
        fs::remove(path_);
        profile_ = std::make_unique<Profile>(path_);
    }
    void TearDown() override { fs::remove(path_); }
    WindowSettings stored() const {
        WindowSettings window;
        loadWindowSettings(profile_->read(), window, true);
        return window;
    }
    fs::path path_;
    std::unique_ptr<Profile> profile_;
};

// The MIDI Device box the program turned off because the synthesizer could
// not open is turned on again when the server returns, unless the user
// turned it off meanwhile; the profile keeps the user's setting throughout.
TEST_F(Outage, TheOutputComesBackAsTheUserLeftIt) {
    struct Case {
        const char* name;
        bool userTurnsItOnAndOff;  // during the outage
        bool stillDownAtFirstNotice;
        bool boxAfter;
        int savedMidiMustPlay;
    };
    const Case cases[] = {
        {"left alone", false, false, true, 1},
        {"a notice while the server is still down", false, true, true, 1},
        {"turned off by the user meanwhile", true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        EXPECT_TRUE(profile_->writeInt("Default", "Start Wave In", 0));
        ProgramRun run(*profile_);
        run.serverGone();
        ASSERT_TRUE(run.session->start(100));
        run.session->startDevices();

        // Switched off by the program, with the reason under the message.
        EXPECT_FALSE(run.session->state().midiDeviceOn);
        auto shown = run.host.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].topic, MessageTopic::Output);
        EXPECT_EQ(shown[0].text, "midiOutOpen: No MIDI port was found.");
        EXPECT_EQ(shown[0].cause, NoServer);
        if (c.userTurnsItOnAndOff) {
            run.session->setMidiOutput(true);  // fails again and says so
            run.session->setMidiOutput(false);
            EXPECT_EQ(run.host.shown().size(), 2u);
        }
        if (c.stillDownAtFirstNotice) {
            run.session->run({SessionTask::Kind::RefreshDevices});
            EXPECT_FALSE(run.session->state().midiDeviceOn);
            EXPECT_EQ(run.host.shown().size(), 1u) << "a retry of the program's own says nothing";
        }
        ASSERT_TRUE(run.session->saveProfile());
        EXPECT_EQ(stored().midiMustPlay, c.savedMidiMustPlay) << "while the server is down";

        run.serverBack({});
        EXPECT_EQ(run.session->state().midiDeviceOn, c.boxAfter);
        EXPECT_EQ(run.host.outputRecoveries > 0, c.boxAfter);
        EXPECT_EQ(run.outs.openPorts(), c.boxAfter ? 1 : 0);
        if (c.boxAfter) {
            // Live notes sound again.
            run.outs.clearEvents();
            run.session->keyboardNoteOn(40);
            run.session->keyboardNoteOff(40);
            EXPECT_EQ(run.outs.shortWords().size(), 2u);
        }
        ASSERT_TRUE(run.session->close());
        EXPECT_EQ(stored().midiMustPlay, c.savedMidiMustPlay);
        run.session->shutDown();
    }
}

// Playing a file while the server is down: both messages say why.
TEST_F(Outage, EveryOutputMessageSaysWhy) {
    EXPECT_TRUE(profile_->writeInt("Default", "Start Wave In", 0));
    ProgramRun run(*profile_);
    ASSERT_TRUE(run.session->start(100));
    run.session->startDevices();
    ASSERT_TRUE(run.session->state().midiDeviceOn);
    const fs::path song = fs::path(::testing::TempDir()) / ("reviv-outage-" + std::to_string(::getpid()) + ".mid");
    {
        const test::Bytes smf = test::smfFile(0, 96,
                                              {test::TrackBuilder().event(0, {0x90, 60, 64}).event(96, {0x80, 60, 0}).end()});
        std::ofstream(song, std::ios::binary)
            .write(reinterpret_cast<const char*>(smf.data()), static_cast<std::streamsize>(smf.size()));
    }
    ASSERT_TRUE(run.session->openDocument(song.string()));
    run.serverGone();
    run.session->play();
    const auto shown = run.host.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Preroll of MIDI file failed");
    EXPECT_EQ(shown[1].text, "midiOutOpen: No MIDI port was found.");
    for (const auto& s : shown) {
        EXPECT_EQ(s.topic, MessageTopic::Output) << s.text;
        EXPECT_EQ(s.cause, NoServer) << s.text;
    }
    run.serverBack({});
    EXPECT_TRUE(run.session->state().midiDeviceOn);
    run.session->shutDown();
    fs::remove(song);
}

// The chosen Wave In device survives starting and closing without a server
// and a server that goes while it captures; when it is listed again it is
// selected and captures again.
TEST_F(Outage, TheChosenInputSurvivesAnOutage) {
    const WaveInDeviceInfo mic{0, "USB Microphone", "alsa_input.usb"};
    const WaveInDeviceInfo monitor{0, "Monitor of Speakers", "speakers.monitor"};
    struct Case {
        const char* name;
        bool serverAtStart;
    };
    const Case cases[] = {{"started without a server", false}, {"the server goes while capturing", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        EXPECT_TRUE(profile_->writeString("Default", "WaveIn Device", mic.name));
        EXPECT_TRUE(profile_->writeString("Default", "WaveIn Device Id", mic.key));
        EXPECT_TRUE(profile_->writeInt("Default", "Start Wave In", 1));
        const std::string before = fileText(path_);

        ProgramRun run(*profile_);
        if (c.serverAtStart) {
            run.waveIn.setDevices({monitor, {1, mic.name, mic.key}});
        } else {
            run.serverGone();
            run.waveIn.scriptOpenResults({WaveInResult::NoServer, WaveInResult::NoServer});
        }
        ASSERT_TRUE(run.session->start(100));
        run.session->startDevices();
        if (c.serverAtStart) {
            ASSERT_TRUE(run.session->inputActive());
            EXPECT_EQ(run.waveIn.openCalls().back().deviceId, 1);
            // The server goes: capture's device is lost and the list empties.
            run.serverGone();
            run.waveIn.device()->lose();
            ASSERT_EQ(run.host.captureLosses, 1);
            run.session->run({SessionTask::Kind::CaptureLost});
            run.waveIn.scriptOpenResults({WaveInResult::NoServer, WaveInResult::NoServer});
            run.session->run({SessionTask::Kind::RefreshDevices});
        }
        EXPECT_FALSE(run.session->inputActive());
        const auto shown = run.host.shown();
        ASSERT_FALSE(shown.empty());
        const auto& failed = c.serverAtStart ? shown.front() : shown.back();
        EXPECT_EQ(failed.topic, MessageTopic::Capture);
        EXPECT_EQ(failed.cause, NoServer) << failed.text;
        EXPECT_EQ(run.session->state().waveIn.selected, 0) << "the mapper stands in";

        ASSERT_TRUE(run.session->saveProfile());
        EXPECT_EQ(stored().waveInDevice, mic.name);
        EXPECT_EQ(stored().waveInDeviceId, mic.key);

        // Back, with the chosen device listed second.
        const int recoveries = run.host.captureRecoveries;
        run.serverBack({monitor, {1, mic.name, mic.key}});
        EXPECT_EQ(run.session->state().waveIn.selected, 2);
        EXPECT_TRUE(run.session->inputActive());
        EXPECT_EQ(run.waveIn.openCalls().back().deviceId, 1);
        EXPECT_GT(run.host.captureRecoveries, recoveries);
        EXPECT_TRUE(run.session->state().midiDeviceOn);

        // The walk leaves the profile's device and window keys as they were.
        ASSERT_TRUE(run.session->close());
        run.session->shutDown();
        WindowSettings expected;
        loadWindowSettings(IniDocument::parse(before), expected, true);
        const WindowSettings after = stored();
        EXPECT_EQ(after.waveInDevice, expected.waveInDevice);
        EXPECT_EQ(after.waveInDeviceId, expected.waveInDeviceId);
        EXPECT_EQ(after.startWaveIn, 1);
        EXPECT_EQ(after.midiMustPlay, 1);
    }
}

// Capture running on the stand-in while the chosen device is unplugged moves
// back to it when it is plugged in again.
TEST_F(Outage, CaptureMovesBackToTheChosenDeviceWhenItReturns) {
    const WaveInDeviceInfo mic{1, "USB Microphone", "alsa_input.usb"};
    EXPECT_TRUE(profile_->writeString("Default", "WaveIn Device", mic.name));
    EXPECT_TRUE(profile_->writeInt("Default", "Start Wave In", 1));
    ProgramRun run(*profile_, {{0, "Built-in Microphone", "alsa_input.pci"}});
    ASSERT_TRUE(run.session->start(100));
    run.session->startDevices();
    ASSERT_TRUE(run.session->inputActive());
    EXPECT_EQ(run.waveIn.openCalls().back().deviceId, WaveMapperId) << "the mapper stands in";

    run.waveIn.setDevices({{0, "Built-in Microphone", "alsa_input.pci"}, mic});
    run.session->run({SessionTask::Kind::RefreshDevices});
    EXPECT_TRUE(run.session->inputActive());
    EXPECT_EQ(run.waveIn.openCalls().back().deviceId, 1);
    EXPECT_EQ(run.session->state().waveIn.selected, 2);

    // A pick of the user's own is the choice from then on.
    run.session->selectWaveIn(0);
    run.waveIn.setDevices({{0, "Built-in Microphone", "alsa_input.pci"}});
    run.session->run({SessionTask::Kind::RefreshDevices});
    ASSERT_TRUE(run.session->saveProfile());
    EXPECT_EQ(stored().waveInDevice, "Wave Mapper");
    run.session->shutDown();
}

}  // namespace
}  // namespace reviv
