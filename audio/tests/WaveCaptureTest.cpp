// Live capture against the in-process wave-in device.
#include "audio/WaveCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>

#include "CaptureDoubles.h"
#include "audio/WaveInMessages.h"
#include "platform/FakeWaveInSystem.h"

namespace reviv {
namespace {

using Call = FakeWaveInDevice::Call;

std::vector<int16_t> ramp(size_t count, int start = -20000) {
    std::vector<int16_t> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<int16_t>(static_cast<uint16_t>(start + static_cast<int>(i) * 3));
    return values;
}

std::vector<float> asFloats(const std::vector<int16_t>& values) {
    return {values.begin(), values.end()};
}

size_t countOf(const std::vector<Call>& calls, Call call) {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

class WaveCaptureTest : public ::testing::Test {
protected:
    WaveCaptureTest() {
        fake.setDevices({{0, "Built-in Microphone"}, {1, "Monitor of Speakers"}});
    }

    // Button on, default device, capturing.
    void startCapturing() {
        capture.setWaveInButton(true);
        capture.startCapture();
        ASSERT_TRUE(capture.inputActive());
        ASSERT_NE(fake.device(), nullptr);
        log.clear();
    }

    FakeWaveInSystem fake;
    test::WindowLog log;
    test::RecordingSink sink{log};
    test::RecordingHost host{log};
    WaveCapture capture{fake, sink, host};
};

// However the audio arrives, every sample reaches the sink once and in order,
// across the boundaries of the ten circulating buffers; what sits in a
// partly filled buffer arrives when capture stops.
TEST(WaveCaptureRamp, ArrivesIntactAcrossBufferBoundaries) {
    for (size_t piece : {1u, 37u, 110u, 111u, 1000u, 2200u}) {
        SCOPED_TRACE(piece);
        FakeWaveInSystem system;
        test::WindowLog events;
        test::RecordingSink detector{events};
        test::RecordingHost window{events};
        WaveCapture live{system, detector, window};
        live.setWaveInButton(true);
        live.startCapture();
        ASSERT_TRUE(live.inputActive());
        const auto values = ramp(5000);
        FakeWaveInDevice* device = system.device();
        for (size_t at = 0; at < values.size(); at += piece)
            ASSERT_EQ(device->deliver(values.data() + at, std::min(piece, values.size() - at)), 0u)
                << "no sample finds the queue empty";
        EXPECT_EQ(device->queued(), 10u) << "each full buffer went straight back";
        live.stopCapture();
        EXPECT_EQ(detector.samples(), asFloats(values));
        // 45 full buffers, then the partly filled one the reset returned.
        const auto calls = detector.calls();
        ASSERT_EQ(calls.size(), 46u);
        EXPECT_TRUE(std::all_of(calls.begin(), calls.end() - 1, [](size_t n) { return n == 110; }));
        EXPECT_EQ(calls.back(), 50u);
    }
}

TEST_F(WaveCaptureTest, SampleValuesAndATrailingOddByte) {
    startCapturing();
    // -32768, -1, 0, 32767 and a lone byte: 219 bytes give 109 samples.
    std::vector<uint8_t> bytes(219, 0);
    const uint8_t head[] = {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x7F};
    std::copy(std::begin(head), std::end(head), bytes.begin());
    fake.device()->deliverBytes(bytes.data(), bytes.size());
    EXPECT_TRUE(sink.samples().empty()) << "the buffer is not full yet";
    capture.stopCapture();
    const auto samples = sink.samples();
    ASSERT_EQ(samples.size(), 109u);
    EXPECT_EQ(std::vector<float>(samples.begin(), samples.begin() + 4), (std::vector<float>{-32768, -1, 0, 32767}));
}

// With the automatic gain a quiet singer reaches the sink at the analysis's
// level; switched off, the samples are the device's own again.
TEST_F(WaveCaptureTest, AutoGainLiftsAQuietInputAndOffLeavesItAlone) {
    startCapturing();
    // A quarter of a second of room, then a tone at -40 dBFS.
    std::vector<int16_t> quiet(11025);
    for (size_t i = 2756; i < quiet.size(); ++i)
        quiet[i] = static_cast<int16_t>(std::lround(327 * std::sin(0.25 * static_cast<double>(i))));
    capture.setAutoGain(true);
    fake.device()->deliver(quiet.data(), quiet.size());
    std::vector<float> lifted = sink.samples();
    ASSERT_GE(lifted.size(), 11000u);
    float peak = 0;
    for (size_t i = lifted.size() / 2; i < lifted.size(); ++i) peak = std::max(peak, std::fabs(lifted[i]));
    EXPECT_NEAR(peak / AutoLevelTarget, 1.0, 0.1);

    capture.setAutoGain(false);
    const size_t before = sink.samples().size();
    fake.device()->deliver(quiet.data(), quiet.size());
    const std::vector<float> plain = sink.samples();
    // 100 full buffers went through; the rest of the first delivery waits in
    // the next buffer and now passes unscaled with the second.
    ASSERT_EQ(before, 11000u);
    ASSERT_GT(plain.size(), before + 10000);
    for (size_t i = before; i < plain.size(); ++i) ASSERT_EQ(plain[i], static_cast<float>(quiet[i % quiet.size()])) << i;
}

TEST_F(WaveCaptureTest, StopWaitsThenResetsAndCloses) {
    startCapturing();
    const auto started = std::chrono::steady_clock::now();
    capture.stopCapture();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(149));
    EXPECT_EQ(fake.device(), nullptr) << "closed and released";
    EXPECT_FALSE(capture.inputActive());
    EXPECT_FALSE(capture.waveInOpened());
    EXPECT_FALSE(capture.requeueBuffers());
    EXPECT_EQ(sink.samples().size(), 0u) << "the empty buffers fed nothing";
}

TEST_F(WaveCaptureTest, StopSequenceOnTheDevice) {
    startCapturing();
    fake.setCloseResult(WaveInResult::Failed);  // keep the device to look at its calls
    const auto values = ramp(330);
    fake.device()->deliver(values.data(), values.size());
    capture.stopCapture();
    const auto calls = fake.device()->calls();
    // 10 buffers queued at start, 3 re-queued after filling; then the reset
    // returns the rest without re-queuing, and the close comes last.
    EXPECT_EQ(countOf(calls, Call::Add), 13u);
    const auto reset = std::find(calls.begin(), calls.end(), Call::Reset);
    ASSERT_NE(reset, calls.end());
    EXPECT_EQ(std::count(reset, calls.end(), Call::Add), 0);
    EXPECT_EQ(calls.back(), Call::Close);
    EXPECT_EQ(fake.device()->queued(), 0u);
    // A failed close leaves the device open: the next start uses it again.
    EXPECT_TRUE(capture.waveInOpened());
    EXPECT_EQ(capture.state(), WaveCapture::State::Failed);
    capture.startCapture();
    EXPECT_TRUE(capture.inputActive());
    EXPECT_EQ(fake.openCalls().size(), 1u);
}

struct OpenCase {
    std::vector<WaveInResult> results;  // first attempt, then the retry
    const char* message;                // null: opened

    friend void PrintTo(const OpenCase& c, std::ostream* out) {
        *out << "open results";
        for (WaveInResult r : c.results) *out << ' ' << static_cast<int>(r);
    }
};

class WaveCaptureOpen : public WaveCaptureTest, public ::testing::WithParamInterface<OpenCase> {};

// A failed open is tried once more with the synchronous-driver flag; the
// second failure's result picks the message, after all notes are ended and
// the status is redrawn.
TEST_P(WaveCaptureOpen, RetriesOnceThenReportsTheSecondResult) {
    const OpenCase& c = GetParam();
    if (c.results.size() == 2) fake.scriptOpenResults({c.results[0], c.results[1]});
    else fake.scriptOpenResults({c.results[0]});
    capture.setWaveInButton(true);
    capture.setDevice(1);
    capture.startCapture();
    const auto& opens = fake.openCalls();
    ASSERT_EQ(opens.size(), c.results.size());
    EXPECT_EQ(opens[0].deviceId, 1);
    EXPECT_EQ(opens[0].flags, 0u);
    EXPECT_EQ(opens[0].format.samplesPerSec, 11025u);
    EXPECT_EQ(opens[0].format.bitsPerSample, 16u);
    EXPECT_EQ(opens[0].format.channels, 1u);
    if (opens.size() == 2) {
        EXPECT_EQ(opens[1].deviceId, 1);
        EXPECT_EQ(opens[1].flags, WaveAllowSync);
    }
    if (c.message == nullptr) {
        EXPECT_TRUE(capture.inputActive());
        EXPECT_TRUE(log.errors().empty());
        return;
    }
    EXPECT_FALSE(capture.inputActive());
    EXPECT_FALSE(capture.waveInOpened());
    EXPECT_EQ(log.events, (std::vector<std::string>{"allNotesOff", "resetFilters", "keyboard", "changed",
                                                    std::string("error: ") + c.message}));
    EXPECT_EQ(capture.state(), WaveCapture::State::Failed);
}

INSTANTIATE_TEST_SUITE_P(
    Results, WaveCaptureOpen,
    ::testing::Values(
        OpenCase{{WaveInResult::Ok}, nullptr}, OpenCase{{WaveInResult::Failed, WaveInResult::Ok}, nullptr},
        OpenCase{{WaveInResult::NoServer, WaveInResult::NoSuchDevice},
                 "waveInOpen: Specified device identifier is out of range."},
        OpenCase{{WaveInResult::NoSuchDevice, WaveInResult::DeviceBusy},
                 "waveInOpen: Specified resource is already allocated."},
        OpenCase{{WaveInResult::Failed, WaveInResult::NoServer}, "waveInOpen: No device driver is present."},
        OpenCase{{WaveInResult::Failed, WaveInResult::NoMemory}, "waveInOpen: Unable to allocate or lock memory."},
        OpenCase{{WaveInResult::Failed, WaveInResult::UnsupportedFormat},
                 "waveInOpen: Attempted to open with an unsupported waveform-audio format."},
        OpenCase{{WaveInResult::NoServer, WaveInResult::BadParameter}, "waveInOpen: Error."},
        OpenCase{{WaveInResult::NoServer, WaveInResult::Failed}, "waveInOpen: Error."},
        OpenCase{{WaveInResult::Failed, WaveInResult::BuffersQueued}, "waveInOpen: Error."}));

struct StartCase {
    WaveInResult result;
    const char* message;

    friend void PrintTo(const StartCase& c, std::ostream* out) {
        *out << "start result " << static_cast<int>(c.result);
    }
};

class WaveCaptureStart : public WaveCaptureTest, public ::testing::WithParamInterface<StartCase> {};

// A start failure keeps the device open but takes its buffers back, so the
// device can be closed (and the buffers set up afresh) later.
TEST_P(WaveCaptureStart, FailureKeepsTheDeviceOpenWithoutBuffers) {
    fake.setStartResult(GetParam().result);
    capture.setWaveInButton(true);
    capture.startCapture();
    EXPECT_FALSE(capture.inputActive());
    EXPECT_TRUE(capture.waveInOpened());
    ASSERT_NE(fake.device(), nullptr);
    EXPECT_EQ(fake.device()->queued(), 0u);
    EXPECT_EQ(log.errors(), std::vector<std::string>{GetParam().message});
    capture.stopCapture();
    EXPECT_FALSE(capture.waveInOpened());
}

INSTANTIATE_TEST_SUITE_P(
    Results, WaveCaptureStart,
    ::testing::Values(StartCase{WaveInResult::DeviceClosed, "waveInStart: Specified device handle is invalid."},
                      StartCase{WaveInResult::NoServer, "waveInStart: No device driver is present."},
                      StartCase{WaveInResult::NoMemory, "waveInStart: Unable to allocate or lock memory."},
                      StartCase{WaveInResult::Failed, "waveInStart: Error."},
                      StartCase{WaveInResult::UnsupportedFormat, "waveInStart: Error."},
                      StartCase{WaveInResult::DeviceBusy, "waveInStart: Error."}));

TEST_F(WaveCaptureTest, BuffersThatCannotBePreparedStayOut) {
    fake.failPreparesAt({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    capture.setWaveInButton(true);
    capture.startCapture();
    EXPECT_EQ(log.errors(), std::vector<std::string>{AddBufferErrorText});
    EXPECT_FALSE(capture.inputActive());
    EXPECT_TRUE(capture.waveInOpened());

    // With one buffer missing, the other nine carry the audio in order.
    capture.stopCapture();
    fake.failPreparesAt({3});
    log.clear();
    capture.startCapture();
    ASSERT_TRUE(capture.inputActive());
    EXPECT_EQ(fake.device()->queued(), 9u);
    const auto values = ramp(2000);
    fake.device()->deliver(values.data(), values.size());
    capture.stopCapture();
    EXPECT_EQ(sink.samples(), asFloats(values));
    EXPECT_TRUE(log.errors().empty());
}

// Capture wanted but failed (no sound server at start): each retry (the
// server appearing or returning brings one) tries again, quietly
// while it still fails, and capture runs once it can.
TEST_F(WaveCaptureTest, FailedCaptureStartsAgainAtARetry) {
    fake.scriptOpenResults({WaveInResult::NoServer, WaveInResult::NoServer});
    capture.setWaveInButton(true);
    capture.startCapture();
    EXPECT_EQ(log.errors(), std::vector<std::string>{"waveInOpen: No device driver is present."});
    EXPECT_EQ(capture.state(), WaveCapture::State::Failed);

    log.clear();
    fake.scriptOpenResults({WaveInResult::NoServer, WaveInResult::NoServer});
    capture.retry();
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(capture.state(), WaveCapture::State::Failed);

    capture.retry();
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(capture.state(), WaveCapture::State::Active);
    capture.stopCapture();

    // Switched off, it stays off.
    capture.waveInButtonClicked();
    const size_t opens = fake.openCalls().size();
    capture.retry();
    EXPECT_EQ(fake.openCalls().size(), opens);
}

TEST_F(WaveCaptureTest, ButtonOffAtStartupLeavesCaptureStopped) {
    capture.setDevice(0);
    capture.startCapture();
    EXPECT_FALSE(capture.inputActive());
    EXPECT_TRUE(fake.openCalls().empty());
    EXPECT_EQ(capture.state(), WaveCapture::State::Stopped);
}

TEST_F(WaveCaptureTest, ButtonSwitchesCaptureAndEndsNotesWhenOff) {
    capture.waveInButtonClicked();
    EXPECT_TRUE(capture.waveInButtonOn());
    EXPECT_TRUE(capture.inputActive());
    EXPECT_EQ(capture.state(), WaveCapture::State::Active);
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed"}));

    log.clear();
    capture.waveInButtonClicked();
    EXPECT_FALSE(capture.inputActive());
    EXPECT_FALSE(capture.waveInOpened());
    EXPECT_EQ(log.events, (std::vector<std::string>{"allNotesOff", "resetFilters", "keyboard", "changed"}));

    // During a WAV conversion both controls do nothing.
    host.converting = true;
    log.clear();
    capture.waveInButtonClicked();
    capture.switchDevice(0);
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(capture.waveInButtonOn());
    EXPECT_EQ(capture.deviceId(), WaveMapperId);
}

TEST_F(WaveCaptureTest, ChangingTheDeviceWhileCapturing) {
    startCapturing();
    FakeWaveInDevice* before = fake.device();
    const auto values = ramp(150);
    before->deliver(values.data(), values.size());
    capture.switchDevice(1);
    EXPECT_EQ(sink.samples().size(), 150u) << "the old device's audio was fed to the end";
    ASSERT_EQ(fake.openCalls().size(), 2u);
    EXPECT_EQ(fake.openCalls()[1].deviceId, 1);
    EXPECT_TRUE(capture.inputActive());
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "resetFilters"), 0)
        << "capture continues on the new device";

    // The next device fails to open: all notes end, the button stays on.
    fake.scriptOpenResults({WaveInResult::DeviceBusy, WaveInResult::DeviceBusy});
    log.clear();
    capture.switchDevice(0);
    EXPECT_FALSE(capture.inputActive());
    EXPECT_FALSE(capture.waveInOpened());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"waveInOpen: Specified resource is already allocated."});
    EXPECT_GE(std::count(log.events.begin(), log.events.end(), "allNotesOff"), 1);
    EXPECT_EQ(log.events.back(), "changed");
    EXPECT_TRUE(capture.waveInButtonOn());

    // Picking a working device recovers.
    capture.switchDevice(WaveMapperId);
    EXPECT_TRUE(capture.inputActive());
}

TEST_F(WaveCaptureTest, LostDeviceIsReportedOnTheWindowThread) {
    startCapturing();
    const auto values = ramp(160);
    fake.device()->deliver(values.data(), values.size());
    fake.device()->lose();
    EXPECT_EQ(host.lostPosts, 1);
    EXPECT_TRUE(log.events.empty()) << "nothing happens on the capture thread";

    capture.handleDeviceLost();
    EXPECT_FALSE(capture.inputActive());
    EXPECT_FALSE(capture.waveInOpened());
    EXPECT_EQ(sink.samples(), asFloats(values)) << "what arrived before was fed";
    EXPECT_EQ(log.errors(), std::vector<std::string>{"waveInStart: No device driver is present."});
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "allNotesOff"), 1);
    EXPECT_TRUE(capture.waveInButtonOn());
    EXPECT_EQ(capture.state(), WaveCapture::State::Failed);

    // A second report, or one about a device already closed, does nothing.
    log.clear();
    capture.handleDeviceLost();
    EXPECT_TRUE(log.events.empty());
    capture.switchDevice(WaveMapperId);
    ASSERT_TRUE(capture.inputActive());
    fake.device()->lose();
    capture.waveInButtonClicked();  // the user stops capture first
    log.clear();
    capture.handleDeviceLost();
    EXPECT_TRUE(log.events.empty());
}

TEST_F(WaveCaptureTest, InputResetEndsNotesThenResetsThenRedraws) {
    capture.inputReset();
    EXPECT_EQ(log.events, (std::vector<std::string>{"allNotesOff", "resetFilters", "keyboard"}));
}

TEST_F(WaveCaptureTest, ConversionOwnsInputActiveWhileCaptureIsClosed) {
    startCapturing();
    capture.stopCapture();
    capture.setInputActive(true);  // the conversion feeds the detector
    EXPECT_EQ(capture.state(), WaveCapture::State::Active);
    capture.stopCapture();          // nothing open: no device to touch
    EXPECT_FALSE(capture.inputActive());
    capture.startCapture();         // the conversion's end restarts capture
    EXPECT_TRUE(capture.inputActive());
}

}  // namespace
}  // namespace reviv
