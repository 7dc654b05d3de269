// The outage walk on a real (private) sound server: MIDI Device on, capture
// on the server's monitor, the server exits, a file's Play fails, the server
// comes back. The walk ends with sound, the chosen devices, and the profile
// as it was; every message on the way says which server was tried.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "WiredRig.h"
#include "platform/PulseWaveInSystem.h"
#include "platform/SystemMidiOut.h"
#include "testsupport/MonitorRecorder.h"
#include "testsupport/PulseTestServer.h"
#include "testsupport/ToneMeter.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The window's part: the tasks the device watch and capture post from their
// threads are run here, on the session's thread, until `done` holds.
template <class Done>
bool serveUntil(Session& session, test::RigHost& host, int& refreshes, int& losses, Done done,
                std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        for (; losses < host.captureLosses; ++losses) session.run({SessionTask::Kind::CaptureLost});
        for (; refreshes < host.deviceChanges; ++refreshes) session.run({SessionTask::Kind::RefreshDevices});
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(LiveSession, AServerOutageEndsWithSoundTheChosenDevicesAndTheProfileAsItWas) {
    test::PulseTestServer server;
    if (!server.start()) GTEST_SKIP() << "no private sound server on this machine: " << server.why();
    SystemMidiOut outs;
    ASSERT_TRUE(outs.synthesizer().waitUntilLoaded(60s)) << "sound font still loading";
    if (outs.synthesizer().status() != FluidSynthOutput::Status::Ready)
        GTEST_SKIP() << "no General MIDI sound font is installed";

    const fs::path folder = server.folder();
    const fs::path profilePath = folder / "Revivaruvivodi.cfg";
    {
        Profile stored(profilePath);
        EXPECT_TRUE(saveSettings(stored, SettingsModel{}));
        EXPECT_TRUE(stored.writeString("Default", "WaveIn Device", test::PulseTestServer::MonitorDescription));
        EXPECT_TRUE(stored.writeString("Default", "WaveIn Device Id", test::PulseTestServer::MonitorSource));
        EXPECT_TRUE(stored.writeString("Default", "MidiOut Device", "MIDI Mapper"));
        EXPECT_TRUE(stored.writeString("Default", "MidiOut Device Id", ""));
        EXPECT_TRUE(stored.writeInt("Default", "MidiMustPlay", 1));
        EXPECT_TRUE(stored.writeInt("Default", "SpeakerMustPlay", 0));
        EXPECT_TRUE(stored.writeInt("Default", "Start Wave In", 1));
        EXPECT_TRUE(stored.writeInt("Default", "Loop", 0));
    }
    const WindowSettings before = [&] {
        WindowSettings w;
        loadWindowSettings(Profile(profilePath).read(), w, true);
        return w;
    }();
    const std::string song = (folder / "song.mid").string();
    {
        const test::Bytes smf =
            test::smfFile(0, 96, {test::TrackBuilder().event(0, {0x90, 60, 64}).event(96, {0x80, 60, 0}).end()});
        std::ofstream(song, std::ios::binary)
            .write(reinterpret_cast<const char*>(smf.data()), static_cast<std::streamsize>(smf.size()));
    }

    Profile profile(profilePath);
    PulseWaveInSystem waveIn;
    TimedMidiStreamSystem streams{outs};
    FakeSpeaker speaker;
    test::RigHost host;
    int refreshes = 0, losses = 0;
    Session session{{waveIn, outs, streams, speaker}, profile, host};
    ASSERT_TRUE(session.start(100));
    session.startDevices();
    ASSERT_TRUE(session.inputActive()) << (host.errors().empty() ? "" : host.errors()[0]);
    ASSERT_TRUE(session.state().midiDeviceOn);
    const std::string address = std::getenv("PULSE_SERVER");

    // The server exits: capture is lost, and a file's Play cannot open the synthesizer.
    server.stop();
    ASSERT_TRUE(serveUntil(session, host, refreshes, losses, [&] { return !session.inputActive(); }));
    ASSERT_TRUE(session.openDocument(song));
    session.play();
    EXPECT_FALSE(session.state().midiDeviceOn) << "switched off while its device is gone";
    const auto shown = host.shown();
    ASSERT_GE(shown.size(), 3u);
    for (const auto& s : shown) {
        EXPECT_NE(s.topic, MessageTopic::General) << s.text;
        EXPECT_NE(s.cause.find("No sound server answers at " + address), std::string::npos)
            << s.text << " / " << s.cause;
    }
    // Closed now, the profile would keep what the user chose.
    ASSERT_TRUE(session.saveProfile());
    {
        WindowSettings during;
        loadWindowSettings(Profile(profilePath).read(), during, true);
        EXPECT_EQ(during, before);
    }

    // Back: capture on the chosen monitor, the MIDI Device box on again.
    const size_t messages = host.shown().size();
    ASSERT_TRUE(server.start()) << server.why();
    ASSERT_TRUE(serveUntil(session, host, refreshes, losses,
                           [&] { return session.inputActive() && session.state().midiDeviceOn; }))
        << "capture " << session.inputActive() << ", MIDI Device " << session.state().midiDeviceOn;
    EXPECT_EQ(session.state().waveIn.names[static_cast<size_t>(session.state().waveIn.selected)],
              test::PulseTestServer::MonitorDescription);
    EXPECT_EQ(host.shown().size(), messages) << "the recovery itself says nothing";
    EXPECT_GT(host.outputRecoveries, 0);
    EXPECT_GT(host.captureRecoveries, 0);

    // And live notes sound: a keyboard note reaches the server's sink.
    test::MonitorRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    session.keyboardNoteOn(47);  // A4
    const auto sound = recorder.record(3.0);
    session.keyboardNoteOff(47);
    ASSERT_FALSE(sound.empty());
    EXPECT_GT(test::rms(sound), 100);

    ASSERT_TRUE(session.close());
    session.shutDown();
    WindowSettings after;
    loadWindowSettings(Profile(profilePath).read(), after, true);
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace reviv
