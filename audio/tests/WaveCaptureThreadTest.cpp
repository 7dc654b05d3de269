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
        system.setCloseResult(WaveInResult::Failed);  // keep the device for its call log
        capture.setWaveInButton(true);
        capture.startCapture();
        ASSERT_TRUE(capture.inputActive());
        FakeWaveInDevice* device = system.device();

        std::vector<float> accepted;
        size_t addsAtStop = 0;
        size_t addsAfterStop = 0;
        std::thread feeder([&] {
            accepted.reserve(200000);
            int16_t next = -32000;
            bool stopSeen = false;
            const size_t piece = 23 + static_cast<size_t>(round) * 40;
            int16_t values[200];
            // Before the stop: keep going. After it: offer more than ten
            // buffers' worth, which fill the queued ones but none re-queued.
            const size_t rounds = 2 * WaveCapture::BufferCount * WaveCapture::BufferSamples / piece;
            for (size_t after = 0; after < rounds;) {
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
        });
        // Let audio circulate for a while, however busy the machine is.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sink.calls().size() < 30 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
        EXPECT_GE(fed.size(), 30u * 110u);
        EXPECT_EQ(fed, accepted);
    }
}

}  // namespace
}  // namespace reviv
