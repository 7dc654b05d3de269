// Against a private sound server: the source list, capture of a tone played
// into a null sink, and a server that dies while capturing.
#include "platform/PulseWaveInSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "testsupport/PulseTestServer.h"
#include "testsupport/ToneMeter.h"
#include "testsupport/Melody.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;

constexpr CaptureFormat Format{WaveFormatPcm, 1, 11025, 22050, 2, 16, 0};

// Ten circulating buffers whose samples are kept.
struct Collector : WaveInCallback {
    std::array<std::array<uint8_t, 220>, 10> memory{};
    std::array<WaveInBuffer, 10> buffers{};
    std::atomic<bool> requeue{true};
    std::atomic<int> lost{0};
    std::atomic<size_t> done{0};
    std::mutex mutex;
    std::vector<float> samples;

    void queueAll(WaveInDevice& device) {
        for (size_t i = 0; i < buffers.size(); ++i) {
            buffers[i] = WaveInBuffer{};
            buffers[i].data = memory[i].data();
            buffers[i].bufferLength = 220;
            ASSERT_EQ(device.prepareHeader(buffers[i]), WaveInResult::Ok);
            ASSERT_EQ(device.addBuffer(buffers[i]), WaveInResult::Ok);
        }
    }
    void bufferDone(WaveInDevice* device, WaveInBuffer* buffer) override {
        {
            std::lock_guard lock(mutex);
            for (uint32_t i = 0; i + 1 < buffer->bytesRecorded; i += 2)
                samples.push_back(static_cast<int16_t>(buffer->data[i] | (buffer->data[i + 1] << 8)));
        }
        ++done;
        if (requeue) device->addBuffer(*buffer);
    }
    void deviceLost(WaveInDevice*) override { ++lost; }
    std::vector<float> taken() {
        std::lock_guard lock(mutex);
        return samples;
    }
};

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class PulseWaveIn : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << "no private sound server on this machine: " << server.why();
    }

    int monitorId(PulseWaveInSystem& system) {
        for (const auto& device : system.devices())
            if (device.name == test::PulseTestServer::MonitorDescription) return device.id;
        return -2;
    }

    test::PulseTestServer server;
};

TEST_F(PulseWaveIn, CapturesAToneFromTheSinkMonitor) {
    PulseWaveInSystem system;
    const int monitor = monitorId(system);
    ASSERT_GE(monitor, 0) << "the null sink's monitor is listed by its description";

    Collector collector;
    std::unique_ptr<WaveInDevice> device;
    ASSERT_EQ(system.open(monitor, Format, &collector, 0, device), WaveInResult::Ok);
    collector.queueAll(*device);
    ASSERT_EQ(device->start(), WaveInResult::Ok);

    const std::string wav = server.folder() + "/tone.wav";
    ASSERT_TRUE(test::writeWave(wav, test::toneSequence({440.0}, 1.5, 44100, 12000), 44100));
    ASSERT_TRUE(server.playWhole(wav));

    collector.requeue = false;
    EXPECT_EQ(device->reset(), WaveInResult::Ok);
    EXPECT_EQ(device->close(), WaveInResult::Ok) << "every buffer came back";
    const std::vector<float> samples = collector.taken();
    // Capture ran for well over 1.5 s of audio.
    ASSERT_GT(samples.size(), 11025u * 3 / 2);
    float peak = 0;
    size_t loudest = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > peak) {
            peak = std::abs(samples[i]);
            loudest = i;
        }
    }
    EXPECT_GT(peak, 4000.f) << "the tone arrived";
    const size_t from = loudest > 2000 ? loudest - 2000 : 0;
    EXPECT_EQ(test::strongestOf(samples, from, from + 4000, {220, 330, 415.3, 440, 466.2, 587.3}, 11025), 440);
}

TEST_F(PulseWaveIn, UnknownDeviceIdentifiersAreOutOfRange) {
    PulseWaveInSystem system;
    const int count = static_cast<int>(system.devices().size());
    Collector collector;
    std::unique_ptr<WaveInDevice> device;
    for (int id : {count, count + 5, -7})
        EXPECT_EQ(system.open(id, Format, &collector, 0, device), WaveInResult::NoSuchDevice);
    CaptureFormat floatFormat = Format;
    floatFormat.formatTag = 3;
    EXPECT_EQ(system.open(WaveMapperId, floatFormat, &collector, 0, device), WaveInResult::UnsupportedFormat);
    EXPECT_EQ(device, nullptr);
}

TEST_F(PulseWaveIn, ServerDyingWhileCapturingIsReportedNotHung) {
    PulseWaveInSystem system;
    Collector collector;
    std::unique_ptr<WaveInDevice> device;
    ASSERT_EQ(system.open(WaveMapperId, Format, &collector, 0, device), WaveInResult::Ok);
    collector.queueAll(*device);
    ASSERT_EQ(device->start(), WaveInResult::Ok);
    ASSERT_TRUE(eventually([&] { return collector.done > 5; })) << "buffers circulate";

    server.stop(true);
    ASSERT_TRUE(eventually([&] { return collector.lost == 1; }));
    EXPECT_EQ(device->start(), WaveInResult::NoServer);
    collector.requeue = false;
    EXPECT_EQ(device->reset(), WaveInResult::Ok);
    EXPECT_EQ(device->close(), WaveInResult::Ok);
    device.reset();
    EXPECT_EQ(collector.lost, 1);

    // Without a server: an empty list and NoServer, at once.
    EXPECT_TRUE(system.devices().empty());
    EXPECT_EQ(system.open(WaveMapperId, Format, &collector, 0, device), WaveInResult::NoServer);
    // The line the user reads under the message: no server, and where it was looked for.
    const std::string cause = system.failureCause(WaveInResult::NoServer);
    EXPECT_NE(cause.find("No sound server answers"), std::string::npos) << cause;
    EXPECT_NE(cause.find(std::getenv("PULSE_SERVER")), std::string::npos) << cause;
    EXPECT_EQ(system.failureCause(WaveInResult::UnsupportedFormat), "");

    // And back again once the server is.
    ASSERT_TRUE(server.start()) << server.why();
    EXPECT_GE(monitorId(system), 0);
    EXPECT_EQ(system.open(WaveMapperId, Format, &collector, 0, device), WaveInResult::Ok);
}

// A source plugged in or out is announced, and so is the server going away
// and coming back; the list then shows what is there.
TEST_F(PulseWaveIn, DevicesComingAndGoingAreAnnounced) {
    PulseWaveInSystem system;
    std::atomic<int> notices{0};
    system.watchDevices([&] { ++notices; });
    const auto listed = [&](const std::string& name) {
        for (const auto& device : system.devices())
            if (device.name == name) return true;
        return false;
    };
    // The watch is connected once it hears a source come: a probe source
    // comes and goes until one is heard, and its going too.
    ASSERT_TRUE(eventually(
        [&] {
            const int seen = notices;
            if (!server.pactl({"load-module", "module-null-source", "source_name=probe"})) return false;
            const bool heard = eventually([&] { return notices > seen; }, 500ms);
            const int came = notices;
            server.pactl({"unload-module", "module-null-source"});
            return heard && eventually([&] { return notices > came; });
        },
        30000ms))
        << "the watch never heard a source come";
    const int before = notices;
    ASSERT_TRUE(server.pactl({"load-module", "module-null-sink", "sink_name=plugged",
                              "sink_properties=device.description=Plugged"}));
    ASSERT_TRUE(eventually([&] { return notices > before; })) << "a new source is announced";
    EXPECT_TRUE(listed("Monitor of Plugged"));

    const int plugged = notices;
    ASSERT_TRUE(server.pactl({"unload-module", "module-null-sink"}));
    ASSERT_TRUE(eventually([&] { return notices > plugged; })) << "a removed source is announced";
    EXPECT_FALSE(listed("Monitor of Plugged"));

    const int unplugged = notices;
    server.stop(true);
    ASSERT_TRUE(eventually([&] { return notices > unplugged; })) << "the server going away is announced";
    const int gone = notices;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(eventually([&] { return notices > gone; }, 10000ms)) << "the server coming back is announced";
    EXPECT_GE(monitorId(system), 0);
    system.watchDevices({});
}

// A program started while no server runs hears of the server when it first
// comes, and the line under a lost stream's message tells the two cases apart.
TEST_F(PulseWaveIn, AServerThatComesAfterTheStartIsAnnounced) {
    PulseWaveInSystem system;
    EXPECT_NE(system.failureCause(WaveInResult::DeviceClosed).find("ended the capture stream"), std::string::npos)
        << "the server answers: only the source went away";
    server.stop();
    std::atomic<int> notices{0};
    system.watchDevices([&] { ++notices; });
    std::this_thread::sleep_for(300ms);  // the watch's first try has failed
    EXPECT_NE(system.failureCause(WaveInResult::DeviceClosed).find("No sound server answers at"), std::string::npos);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(eventually([&] { return notices > 0; }, 10000ms)) << "the server's first coming is announced";
    system.watchDevices({});
}

// A server that stops answering (but keeps its connections) holds no call
// for long: stopping capture gives the buffers back, listing and opening fail
// with the device error, and all works again once it answers.
TEST_F(PulseWaveIn, FrozenServerHoldsNoCallForLong) {
    PulseWaveInSystem system;
    Collector collector;
    std::unique_ptr<WaveInDevice> device;
    ASSERT_EQ(system.open(WaveMapperId, Format, &collector, 0, device), WaveInResult::Ok);
    collector.queueAll(*device);
    ASSERT_EQ(device->start(), WaveInResult::Ok);
    ASSERT_TRUE(eventually([&] { return collector.done > 5; })) << "buffers circulate";

    server.freeze(true);
    // A hung call never returns; a bounded one returns within its timeout
    // (at most 400 ms), later only when a busy machine delays the thread.
    // Sanitized builds wait longer, as they run slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr auto Bound = 8 * 1500ms;
#else
    constexpr auto Bound = 4000ms;
#endif
    const auto timed = [](auto&& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    };
    collector.requeue = false;
    EXPECT_LT(timed([&] { EXPECT_EQ(device->reset(), WaveInResult::Ok); }), Bound);
    EXPECT_EQ(device->close(), WaveInResult::Ok) << "every buffer came back";
    EXPECT_LT(timed([&] { device.reset(); }), Bound);
    EXPECT_LT(timed([&] { EXPECT_TRUE(system.devices().empty()); }), Bound);
    std::unique_ptr<WaveInDevice> other;
    EXPECT_LT(timed([&] {
                  EXPECT_EQ(system.open(WaveMapperId, Format, &collector, 0, other), WaveInResult::NoServer);
              }),
              Bound);

    // Thawed, the server first works through what came meanwhile.
    server.freeze(false);
    EXPECT_TRUE(eventually([&] { return monitorId(system) >= 0; }));
    EXPECT_TRUE(
        eventually([&] { return system.open(WaveMapperId, Format, &collector, 0, other) == WaveInResult::Ok; }));
}

}  // namespace
}  // namespace reviv
