// The buffer completion path allocates nothing: counted through the test
// program's global allocation functions.
#include <gtest/gtest.h>

#include "testsupport/AllocationCounter.h"
#include "CaptureDoubles.h"
#include "audio/WaveCapture.h"
#include "platform/FakeWaveInSystem.h"

namespace reviv {
namespace {

// Sums what it gets, without storing it.
struct SummingSink : SampleSink {
    // Keeps only a running sum and count, so the sink itself never allocates inside the measured
    // window.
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
    capture.startCapture();
    ASSERT_TRUE(capture.inputActive());
    // 25 deliveries of 220 bytes, each 110 16-bit samples, which fills one capture buffer apiece.
    std::vector<uint8_t> bytes(220 * 25, 0x11);
    FakeWaveInDevice* device = system.device();
    // Turned off so the fake's own call log does not allocate and get counted.
    device->keepCallLog(false);

    // Only allocations between these two reads are counted; setup and stopCapture may allocate
    // freely.
    const long before = test::allocationCount();
    for (size_t at = 0; at < bytes.size(); at += 220) device->deliverBytes(bytes.data() + at, 220);
    const long after = test::allocationCount();

    EXPECT_EQ(after - before, 0);
    // 25 × 110 samples shows that every buffer was both fed and re-queued.
    EXPECT_EQ(sink.count, 25u * 110u);
    capture.stopCapture();
}

}  // namespace
}  // namespace reviv
