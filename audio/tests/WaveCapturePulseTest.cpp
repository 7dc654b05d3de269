// Live capture from a private sound server: what a null sink plays arrives
// through its monitor, and a server that dies is reported, never waited for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "CaptureDoubles.h"
#include "testsupport/PulseTestServer.h"
#include "testsupport/ToneMeter.h"
#include "audio/DetectorSink.h"
#include "audio/WaveCapture.h"
#include "engine/NoteDetector.h"
#include "platform/PulseWaveInSystem.h"
#include "testsupport/Melody.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class WaveCapturePulse : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << "no private sound server on this machine: " << server.why();
    }

    // The server's monitor of the test sink, as the system lists it.
    int monitorId() {
        for (const WaveInDeviceInfo& d : system.devices())
            if (d.name == test::PulseTestServer::MonitorDescription) return d.id;
        return WaveMapperId;
    }

    // Plays tones into the sink and waits until the player is done.
    void play(const std::vector<double>& tones, double seconds, int partials = 4) {
        const std::string wav = server.folder() + "/tones.wav";
        ASSERT_TRUE(test::writeWave(wav, test::toneSequence(tones, seconds, 44100, 12000, partials), 44100));
        ASSERT_TRUE(server.playWhole(wav));
    }

    // Where the loud part of the capture begins.
    static size_t onset(const std::vector<float>& samples) {
        const auto it = std::find_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 3000; });
        return static_cast<size_t>(it - samples.begin());
    }

    test::PulseTestServer server;
    PulseWaveInSystem system;
    test::WindowLog log;
    test::RecordingSink sink{log};
    test::RecordingHost host{log};
};

TEST_F(WaveCapturePulse, HearsAMelodyPlayedIntoTheSink) {
    WaveCapture capture{system, sink, host};
    capture.setWaveInButton(true);
    capture.setDevice(monitorId());
    capture.startCapture();
    ASSERT_TRUE(capture.inputActive()) << (log.errors().empty() ? "" : log.errors()[0]);

    const std::vector<double> melody = {261.63, 329.63, 392.0, 523.25};
    play(melody, 0.5);
    capture.stopCapture();
    EXPECT_TRUE(log.errors().empty());

    const auto calls = sink.calls();
    ASSERT_GT(calls.size(), 200u) << "over two seconds of 10 ms buffers";
    EXPECT_TRUE(std::all_of(calls.begin(), calls.end() - 1, [](size_t n) { return n == 110; }));

    // Each note of the melody in turn, 0.5 s apart.
    const auto samples = sink.samples();
    const size_t start = onset(samples);
    ASSERT_LT(start, samples.size());
    for (size_t k = 0; k < melody.size(); ++k) {
        const size_t from = start + k * 5512 + 1000;
        EXPECT_EQ(test::strongestOf(samples, from, from + 3000, {220, 261.63, 293.66, 329.63, 392.0, 440, 523.25}, 11025),
                  melody[k])
            << "note " << k;
    }
}

// Notes switched on by the detector, on the capture thread.
struct NoteLog : NoteListener {
    std::mutex mutex;
    std::vector<int> ons;
    void noteOn(const NoteEvent& e) override {
        const int note = e.note;
        std::lock_guard lock(mutex);
        ons.push_back(note);
    }
    void noteOff(const NoteEvent&) override {}
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
};

TEST_F(WaveCapturePulse, DetectorFindsTheNotesOfAMelody) {
    NoteDetector detector;
    AnalysisSettings settings;
    settings.harmonicScale = {1000, 0, 0, 0};  // flat model: pure sines are single notes
    detector.startUp(100, settings);
    NoteLog notes;
    detector.setListener(&notes);
    DetectorSink detectorSink{detector};
    WaveCapture capture{system, detectorSink, host};
    capture.setWaveInButton(true);
    capture.setDevice(monitorId());
    capture.startCapture();
    ASSERT_TRUE(capture.inputActive()) << (log.errors().empty() ? "" : log.errors()[0]);

    // C4, E4, G4, C5: notes 38, 42, 45, 50 (index 47 is 440 Hz).
    play({261.63, 329.63, 392.0, 523.25}, 0.4, 1);
    capture.stopCapture();
    detector.setListener(nullptr);
    std::vector<int> heard;
    for (int note : notes.ons)
        if (heard.empty() || heard.back() != note) heard.push_back(note);
    EXPECT_EQ(heard, (std::vector<int>{38, 42, 45, 50}));
}

// The low-latency decision's capture: the server takes the small-fragment
// request, every buffer of 22 samples reaches the detector as it fills, and
// the melody's notes come out as with the ordinary decision.
TEST_F(WaveCapturePulse, LowLatencyCaptureFeedsSmallBuffersAndFindsTheNotes) {
    NoteDetector detector;
    AnalysisSettings settings;
    settings.harmonicScale = {1000, 0, 0, 0};
    settings.lowLatency = 1;
    detector.startUp(100, settings);
    NoteLog notes;
    detector.setListener(&notes);
    DetectorSink detectorSink{detector};
    struct Tee final : SampleSink {
        SampleSink& a;
        SampleSink& b;
        Tee(SampleSink& first, SampleSink& second) : a(first), b(second) {}
        void processSamples(const float* samples, size_t count) override {
            a.processSamples(samples, count);
            b.processSamples(samples, count);
        }
        void resetFilters() override { b.resetFilters(); }
        void restartCycle() override { b.restartCycle(); }
    } tee{sink, detectorSink};
    WaveCapture capture{system, tee, host};
    capture.setLowLatency(true);
    capture.setWaveInButton(true);
    capture.setDevice(monitorId());
    capture.startCapture();
    ASSERT_TRUE(capture.inputActive()) << (log.errors().empty() ? "" : log.errors()[0]);

    play({261.63, 329.63, 392.0, 523.25}, 0.4, 1);
    capture.stopCapture();
    detector.setListener(nullptr);
    EXPECT_TRUE(log.errors().empty());
    const auto calls = sink.calls();
    ASSERT_GT(calls.size(), 500u) << "over a second of 2 ms buffers";
    EXPECT_TRUE(std::all_of(calls.begin(), calls.end() - 1, [](size_t n) { return n == 22; }));
    std::vector<int> heard;
    for (int note : notes.ons)
        if (heard.empty() || heard.back() != note) heard.push_back(note);
    EXPECT_EQ(heard, (std::vector<int>{38, 42, 45, 50}));
}

TEST_F(WaveCapturePulse, ServerGoneWhileCapturingThenBack) {
    WaveCapture capture{system, sink, host};
    capture.setWaveInButton(true);
    capture.startCapture();
    ASSERT_TRUE(capture.inputActive());
    ASSERT_TRUE(eventually([&] { return sink.calls().size() > 5; })) << "audio flows";

    server.stop(true);
    ASSERT_TRUE(eventually([&] { return host.lostPosts == 1; })) << "the capture thread noticed";
    log.clear();
    capture.handleDeviceLost();
    EXPECT_FALSE(capture.inputActive());
    EXPECT_FALSE(capture.waveInOpened());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"waveInStart: No device driver is present."});
    EXPECT_EQ(capture.state(), WaveCapture::State::Failed);

    // Still gone: choosing a device fails at once with the open message.
    log.clear();
    capture.switchDevice(WaveMapperId);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"waveInOpen: No device driver is present."});
    EXPECT_FALSE(capture.inputActive());

    // Still gone: a retry (a refresh of the device list brings one) tries
    // again without a message.
    log.clear();
    capture.retry();
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(capture.state(), WaveCapture::State::Failed);

    // Back again: the retry that the server's return brings captures again by itself.
    ASSERT_TRUE(server.start()) << server.why();
    capture.retry();
    ASSERT_TRUE(capture.inputActive());
    EXPECT_TRUE(log.errors().empty());
    const size_t before = sink.samples().size();
    play({440.0}, 0.8);
    capture.stopCapture();
    const auto samples = sink.samples();
    const std::vector<float> after(samples.begin() + static_cast<long>(before), samples.end());
    const size_t start = onset(after);
    ASSERT_LT(start + 4000, after.size());
    EXPECT_EQ(test::strongestOf(after, start + 500, start + 3500, {392.0, 415.3, 440, 466.2, 493.9}, 11025), 440);
}

}  // namespace
}  // namespace reviv
