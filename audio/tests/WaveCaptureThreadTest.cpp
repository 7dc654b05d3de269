// Live capture with audio arriving on its own thread while the window's
// thread stops it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "CaptureDoubles.h"
#include "audio/WaveCapture.h"
#include "platform/FakeWaveInSystem.h"

namespace reviv {
namespace {

using Call = FakeWaveInDevice::Call;

// The capture thread keeps delivering a ramp in small pieces; the window
// stops capture in the middle. Every sample the device accepted reaches the
// sink once and in order (full buffers, buffers completed during the wait,
// the partial ones the reset returns), and no buffer goes back to the device
// once the stop has begun.
TEST(WaveCaptureThreads, StopWhileAudioArrives) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        FakeWaveInSystem system;
        test::WindowLog events;
        test::RecordingSink sink{events};
        test::RecordingHost host{events};
        WaveCapture capture{system, sink, host};
        system.setCloseResult(WaveInError);  // keep the device for its call log
        capture.setWaveInButton(true);
        capture.fillWaveInList("");
        ASSERT_TRUE(capture.inputActive());
        FakeWaveInDevice* device = system.device();

        std::vector<float> accepted;
        std::atomic<bool> finished{false};
        size_t addsAtStop = 0;
        size_t addsAfterStop = 0;
        std::thread feeder([&] {
            accepted.reserve(200000);
            int16_t next = -32000;
            bool stopSeen = false;
            const size_t piece = 23 + static_cast<size_t>(round) * 40;
            int16_t values[200];
            // Before the stop: keep going. After it: offer one more round of
            // ten buffers, which fill but are not re-queued.
            for (int after = 0; after < 12;) {
                for (size_t i = 0; i < piece; ++i) values[i] = next++;
                const size_t lostBytes = device->deliver(values, piece);
                const size_t taken = piece - lostBytes / 2;
                accepted.insert(accepted.end(), values, values + taken);
                if (!capture.requeueBuffers()) {
                    const auto calls = device->calls();
                    if (!stopSeen) {
                        stopSeen = true;
                        addsAtStop = static_cast<size_t>(std::count(calls.begin(), calls.end(), Call::Add));
                    }
                    addsAfterStop = static_cast<size_t>(std::count(calls.begin(), calls.end(), Call::Add));
                    ++after;
                }
                std::this_thread::yield();
            }
            finished = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        capture.stopCapture();
        feeder.join();

        EXPECT_FALSE(capture.inputActive());
        EXPECT_EQ(addsAfterStop, addsAtStop) << "a buffer went back after the stop began";
        EXPECT_EQ(device->queued(), 0u);
        const auto calls = device->calls();
        const auto reset = std::find(calls.begin(), calls.end(), Call::Reset);
        ASSERT_NE(reset, calls.end());
        EXPECT_EQ(std::count(reset, calls.end(), Call::Add), 0);
        const auto fed = sink.samples();
        EXPECT_GT(fed.size(), 1100u);
        EXPECT_EQ(fed, accepted);
    }
}

}  // namespace
}  // namespace reviv
