// A MIDI file played by the player on the built-in synthesizer into a private
// sound server's null sink; the monitor's recording must hold the file's two
// notes at their pitches, one second apart as the file says.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "testsupport/MonitorRecorder.h"
#include "PlayerFixture.h"
#include "testsupport/PulseTestServer.h"
#include "testsupport/ToneMeter.h"
#include "platform/SystemMidiOut.h"
#include "platform/TimedMidiStreamSystem.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;
using test::MonitorRecorder;

constexpr double A4 = 440.0;
constexpr double E5 = 659.26;
constexpr double Window = 0.05;  // seconds per analysis window

// Magnitude of `hz` in consecutive windows of the recording.
std::vector<double> track(const std::vector<float>& sound, double hz) {
    const size_t n = static_cast<size_t>(Window * MonitorRecorder::Rate);
    std::vector<double> out;
    for (size_t start = 0; start + n <= sound.size(); start += n) {
        const std::vector<float> part(sound.begin() + static_cast<long>(start),
                                      sound.begin() + static_cast<long>(start + n));
        out.push_back(test::toneMagnitude(part, hz, MonitorRecorder::Rate));
    }
    return out;
}

// Seconds into the recording where `levels` first reaches half its peak; -1 if silent.
double onset(const std::vector<double>& levels) {
    const double peak = *std::max_element(levels.begin(), levels.end());
    if (peak <= 0) return -1;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] >= peak / 2) return static_cast<double>(i) * Window;
    return -1;
}

TEST(PlayerOnSynthesizer, PlaysTheFilesNotesAtTheirPitchesAndTimes) {
    test::PulseTestServer server;
    if (!server.start()) GTEST_SKIP() << "cannot start a private PulseAudio server: " << server.why();
    SystemMidiOut outputs;
    ASSERT_TRUE(outputs.synthesizer().waitUntilLoaded(60s)) << "sound font still loading";
    if (outputs.synthesizer().status() != FluidSynthOutput::Status::Ready)
        GTEST_SKIP() << "no General MIDI sound font is installed";

    // Division 96 at the default tempo: a quarter note lasts 0.5 s.
    // A4 sounds from 0 to 0.5 s, E5 from 1.0 s to 1.5 s, on a church organ:
    // a sustained sound keeps its level however late the recording catches it.
    TrackBuilder t;
    t.event(0, {0xC0, 19})
        .event(0, {0x90, 69, 127})
        .event(96, {0x80, 69, 0})
        .event(96, {0x90, 76, 127})
        .event(96, {0x80, 76, 0});
    PostedMessages posted;
    {
        TimedMidiStreamSystem streams(outputs);
        MidiStreamPlayer player(streams);
        ASSERT_EQ(player.allocateBuffers(), PlayerResult::Ok);
        player.setNotifyWindow(&posted);
        ASSERT_EQ(player.loadMemory(smfFile(0, 96, {t.end(96)})), PlayerResult::Ok);
        player.setDeviceId(MidiMapperId);
        ASSERT_EQ(player.preroll(0, player.lengthTicks()), PlayerResult::Ok);
        // The preroll opened the synthesizer's sound stream. Until the server's
        // buffer for it has filled (about two seconds) the synthesizer renders
        // in bursts, which squeezes the notes' spacing; wait for the steady state.
        std::this_thread::sleep_for(3s);

        MonitorRecorder recorder;
        ASSERT_TRUE(recorder.ok());
        ASSERT_EQ(player.play(), PlayerResult::Ok);
        const auto sound = recorder.record(3.5);
        ASSERT_TRUE(posted.waitFor(1));
        EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerEndMessage});
        ASSERT_FALSE(sound.empty());
        EXPECT_GT(test::rms(sound), 100);

        const auto a = track(sound, A4), e = track(sound, E5);
        const double aStart = onset(a), eStart = onset(e);
        ASSERT_GE(aStart, 0);
        ASSERT_GE(eStart, 0);
        EXPECT_NEAR(eStart - aStart, 1.0, 0.15);
        // Each note dominates its own time: A4 while it sounds, E5 while it does.
        const auto at = [](const std::vector<double>& v, double s) { return v[static_cast<size_t>(s / Window)]; };
        EXPECT_GT(at(a, aStart + 0.2), 4 * at(e, aStart + 0.2));
        EXPECT_GT(at(e, eStart + 0.2), 4 * at(a, eStart + 0.2));
    }
}

}  // namespace
}  // namespace reviv
