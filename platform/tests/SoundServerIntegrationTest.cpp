// The real synthesizer and the speaker's square wave played into a private
// sound server's null sink, recorded from its monitor and their pitch checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "testsupport/MonitorRecorder.h"
#include "testsupport/PulseTestServer.h"
#include "testsupport/ToneMeter.h"
#include "platform/PulseSquareSpeaker.h"
#include "platform/SystemMidiOut.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;
using test::MonitorRecorder;

class SoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.start()) GTEST_SKIP() << "cannot start a private PulseAudio server: " << server_.why();
    }
    test::PulseTestServer server_;
};

template <class Ready>
bool waitFor(Ready ready, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The monitor hears what was started, or has fallen silent after it ended:
// short looks at it until it does.
bool heard(MonitorRecorder& recorder) {
    return waitFor([&] { return test::rms(recorder.record(0.05)) > 1000; }, 10s);
}
bool silent(MonitorRecorder& recorder) {
    return waitFor(
        [&] {
            const auto sound = recorder.record(0.1);
            return !sound.empty() && test::rms(sound) < 50;
        },
        10s);
}

TEST_F(SoundServer, SpeakerPlaysTheSquareWaveThenFallsSilent) {
    PulseSquareSpeaker speaker;
    ASSERT_TRUE(waitFor([&] { return speaker.streaming(); }, 5s)) << "speaker stream did not start";
    speaker.tone(440);
    {
        MonitorRecorder recorder;
        ASSERT_TRUE(recorder.ok());
        ASSERT_TRUE(heard(recorder)) << "the tone did not reach the sink";
        const auto sound = recorder.record(1.0);
        ASSERT_FALSE(sound.empty());
        EXPECT_GT(test::rms(sound), 1000);
        EXPECT_NEAR(test::dominantFrequency(sound, MonitorRecorder::Rate, 200, 1000), 440.13, 1.0);
    }
    speaker.off();
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    EXPECT_TRUE(silent(recorder)) << "the speaker still sounds";
}

TEST_F(SoundServer, SynthesizerPlaysTheNoteSentToTheMapper) {
    SystemMidiOut system;
    ASSERT_TRUE(system.synthesizer().waitUntilLoaded(60s)) << "sound font still loading";
    if (system.synthesizer().status() != FluidSynthOutput::Status::Ready)
        GTEST_SKIP() << "no General MIDI sound font is installed";
    std::unique_ptr<MidiOutPort> port;
    ASSERT_EQ(system.open(MidiMapperId, port), MidiOutResult::Ok);
    // The piano's samples are tuned exactly (some sustained instruments of
    // the font sit a few hertz sharp); the recording window is long enough
    // for the null sink, which buffers up to two seconds before the
    // synthesizer's stream settles.
    port->sendShort(0x000000C0);  // acoustic grand piano

    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    port->sendShort(0x007F4590);  // A4, 440 Hz
    const auto sound = recorder.record(3.5);
    port->sendShort(0x00004580);
    port->reset();
    ASSERT_FALSE(sound.empty());
    EXPECT_GT(test::rms(sound), 100);
    const double pitch = test::dominantFrequency(sound, MonitorRecorder::Rate, 300, 600);
    EXPECT_NEAR(pitch, 440, 3);
    // A semitone either side carries much less: the note is A, not G sharp or B flat.
    const double at = test::toneMagnitude(sound, pitch, MonitorRecorder::Rate);
    EXPECT_GT(at, 4 * test::toneMagnitude(sound, 415.3, MonitorRecorder::Rate));
    EXPECT_GT(at, 4 * test::toneMagnitude(sound, 466.2, MonitorRecorder::Rate));
}

// A single piano note at velocity 100 sounds near -6 dBFS; a chord of six
// such notes is held below full scale instead of clipping.
TEST_F(SoundServer, SynthesizerIsLoudWithoutClippingAChord) {
    SystemMidiOut system;
    ASSERT_TRUE(system.synthesizer().waitUntilLoaded(60s)) << "sound font still loading";
    if (system.synthesizer().status() != FluidSynthOutput::Status::Ready)
        GTEST_SKIP() << "no General MIDI sound font is installed";
    std::unique_ptr<MidiOutPort> port;
    ASSERT_EQ(system.open(MidiMapperId, port), MidiOutResult::Ok);
    port->sendShort(0x000000C0);  // acoustic grand piano
    port->sendShort(0x006407B0);  // volume 100
    const auto peak = [](const std::vector<float>& sound) {
        float p = 0;
        for (float v : sound) p = std::max(p, std::fabs(v));
        return p / 32768.0f;
    };
    const int chord[] = {0x3C, 0x40, 0x43, 0x48, 0x4C, 0x4F};
    for (int count : {1, 6}) {
        SCOPED_TRACE(count);
        MonitorRecorder recorder;
        ASSERT_TRUE(recorder.ok());
        for (int k = 0; k < count; ++k) port->sendShort(0x00640090u | static_cast<uint32_t>(chord[k]) << 8);
        const auto sound = recorder.record(3.0);
        for (int k = 0; k < count; ++k) port->sendShort(0x00000080u | static_cast<uint32_t>(chord[k]) << 8);
        ASSERT_FALSE(sound.empty());
        const float p = peak(sound);
        if (count == 1) {
            EXPECT_GT(p, 0.3f) << "quieter than -10 dBFS";
            EXPECT_LT(p, 0.7f) << "louder than -3 dBFS";
        }
        EXPECT_LT(p, 0.95f) << "the chord reaches full scale";
        EXPECT_TRUE(silent(recorder)) << "the notes did not die away";
    }
    port->reset();
}

// The server dies and comes back: the speaker finds it again by itself, the
// synthesizer on its next open; both sound as before. While it is gone an
// open says so instead of claiming success.
TEST_F(SoundServer, OutputsSoundAgainAfterTheServerComesBack) {
    SystemMidiOut system;
    ASSERT_TRUE(system.synthesizer().waitUntilLoaded(60s)) << "sound font still loading";
    if (system.synthesizer().status() != FluidSynthOutput::Status::Ready)
        GTEST_SKIP() << "no General MIDI sound font is installed";
    PulseSquareSpeaker speaker;
    ASSERT_TRUE(waitFor([&] { return speaker.streaming(); }, 5s));
    {
        std::unique_ptr<MidiOutPort> port;
        ASSERT_EQ(system.open(MidiMapperId, port), MidiOutResult::Ok);
    }

    server_.stop(true);
    ASSERT_TRUE(waitFor([&] { return !speaker.streaming(); }, 5s));
    // Each output learns of the loss on its own connection; once the
    // synthesizer's has, an open says so.
    std::unique_ptr<MidiOutPort> port;
    EXPECT_TRUE(waitFor([&] { return system.open(MidiMapperId, port) == MidiOutResult::NoPort; }, 5s));

    ASSERT_TRUE(server_.start());
    ASSERT_TRUE(waitFor([&] { return speaker.streaming(); }, 10s)) << "the speaker did not reconnect";
    speaker.tone(880);
    {
        MonitorRecorder recorder;
        ASSERT_TRUE(recorder.ok());
        ASSERT_TRUE(heard(recorder)) << "the tone did not reach the sink";
        const auto sound = recorder.record(1.0);
        EXPECT_NEAR(test::dominantFrequency(sound, MonitorRecorder::Rate, 600, 1200), 880.58, 2.0);
    }
    speaker.off();

    ASSERT_EQ(system.open(MidiMapperId, port), MidiOutResult::Ok);
    port->sendShort(0x000000C0);
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    port->sendShort(0x007F4590);  // A4
    const auto sound = recorder.record(3.5);
    port->sendShort(0x00004580);
    EXPECT_GT(test::rms(sound), 100);
    EXPECT_NEAR(test::dominantFrequency(sound, MonitorRecorder::Rate, 300, 600), 440, 3);
}

}  // namespace
}  // namespace reviv
