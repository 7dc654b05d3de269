// The buffer completion path allocates nothing: counted through the global
// allocation functions of this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "CaptureDoubles.h"
#include "audio/WaveCapture.h"
#include "platform/FakeWaveInSystem.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace reviv {
namespace {

// Sums what it gets, without storing it.
struct SummingSink : SampleSink {
    double sum = 0;
    size_t count = 0;
    void processSamples(const float* samples, size_t n) override {
        for (size_t i = 0; i < n; ++i) sum += samples[i];
        count += n;
    }
    void resetFilters() override {}
    void restartCycle() override {}
};

TEST(WaveCaptureAllocation, CompletedBuffersAreFedAndRequeuedWithoutAllocating) {
    FakeWaveInSystem system;
    test::WindowLog log;
    SummingSink sink;
    test::RecordingHost host{log};
    WaveCapture capture{system, sink, host};
    capture.setWaveInButton(true);
    capture.fillWaveInList("");
    ASSERT_TRUE(capture.inputActive());
    std::vector<uint8_t> bytes(220 * 25, 0x11);
    FakeWaveInDevice* device = system.device();
    device->keepCallLog(false);

    const long before = allocations.load();
    for (size_t at = 0; at < bytes.size(); at += 220) device->deliverBytes(bytes.data() + at, 220);
    const long after = allocations.load();

    EXPECT_EQ(after - before, 0);
    EXPECT_EQ(sink.count, 25u * 110u);
    capture.stopCapture();
}

}  // namespace
}  // namespace reviv
