// The whole device side on the real sound server: a melody played into a
// private server's null sink is captured from its monitor, heard on the MIDI
// output, recorded and saved as the notes that were played.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testsupport/PulseTestServer.h"
#include "TimestampingPort.h"
#include "WiredRig.h"
#include "platform/PulseWaveInSystem.h"
#include "testsupport/Eventually.h"
#include "testsupport/FileBytes.h"
#include "testsupport/Melody.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(LiveSession, AMelodyPlayedIntoTheServerIsHeardRecordedAndSaved) {
    test::PulseTestServer server;
    if (!server.start()) GTEST_SKIP() << "no private sound server on this machine: " << server.why();

    const fs::path folder = server.folder();
    {
        Profile stored((folder / "Revivaruvivodi.cfg").string());
        EXPECT_TRUE(saveSettings(stored, SettingsModel{}));
        EXPECT_TRUE(stored.writeString("Default", "WaveIn Device", test::PulseTestServer::MonitorDescription));
        EXPECT_TRUE(stored.writeInt("Default", "Start Wave In", 1));
    }
    Profile profile((folder / "Revivaruvivodi.cfg").string());
    PulseWaveInSystem waveIn;
    TimestampingOutSystem outs;  // the MIDI Mapper entry opens one of its ports
    TimedMidiStreamSystem streams{outs};
    FakeSpeaker speaker;
    test::RigHost host;
    Session session{{waveIn, outs, streams, speaker}, profile, host};
    ASSERT_TRUE(session.start(100));
    session.startDevices();
    ASSERT_TRUE(session.inputActive()) << (host.errors().empty() ? "" : host.errors()[0]);

    const std::vector<test::MelodyNote> melody = {{60, 300, 450}, {64, 900, 450}, {67, 1500, 450}, {72, 2100, 450}};
    const std::string wav = (folder / "melody.wav").string();
    ASSERT_TRUE(test::writeWave(wav, test::renderMelody(melody, 2900, 44100, 12000), 44100));

    ASSERT_TRUE(session.startRecording());
    // Played from the server's own memory: a client stream may fall behind on
    // a busy machine and split a note in two.
    ASSERT_TRUE(server.playWhole(wav));
    // The take ends once the last note has.
    const auto lastNoteEnded = [&] {
        for (const SentMessage& m : outs.log->snapshot()) {
            const bool off = (m.word & 0xF0) == 0x80 || ((m.word & 0xF0) == 0x90 && (m.word >> 16 & 0x7F) == 0);
            if (m.kind == SentMessage::Short && off && (m.word >> 8 & 0x7F) == 72) return true;
        }
        return false;
    };
    ASSERT_TRUE(test::eventually(lastNoteEnded));
    ASSERT_EQ(session.finishRecording().outcome, RecordOutcome::TrackAdded);
    const std::string saved = (folder / "sung.mid").string();
    ASSERT_TRUE(session.saveDocument(saved).ok);
    session.shutDown();
    EXPECT_TRUE(host.errors().empty()) << host.errors()[0];

    // Heard: the melody's keys in order on the output.
    std::vector<int> heard;
    for (const SentMessage& m : outs.log->snapshot())
        if (m.kind == SentMessage::Short && (m.word & 0xF0) == 0x90 && (m.word >> 16 & 0x7F) != 0)
            heard.push_back(static_cast<int>(m.word >> 8 & 0x7F));
    EXPECT_EQ(heard, (std::vector<int>{60, 64, 67, 72}));

    // Saved: the same notes, in the recorded track, about 600 ms apart.
    const test::ParsedFile file = test::parseSmf(test::readFile(saved));
    ASSERT_TRUE(file.ok);
    std::vector<int> recorded;
    std::vector<uint32_t> ticks;
    for (const auto& track : file.tracks)
        for (const test::TrackEvent& e : track)
            if ((e.status & 0xF0) == 0x90 && e.data2 != 0) {
                recorded.push_back(e.data1);
                ticks.push_back(e.tick);
            }
    ASSERT_EQ(recorded, (std::vector<int>{60, 64, 67, 72}));
    for (size_t k = 1; k < ticks.size(); ++k) {
        const double ms = SessionInternals::player(session).ticksToMs(ticks[k]) - double(SessionInternals::player(session).ticksToMs(ticks[k - 1]));
        EXPECT_NEAR(ms, 600, 60) << "between notes " << k - 1 << " and " << k;
    }
}

}  // namespace
}  // namespace reviv
