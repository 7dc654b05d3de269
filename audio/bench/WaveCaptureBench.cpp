// Cost of one completed capture buffer: 110 samples converted and fed, the
// buffer handed back to the device. Real time allows 10 ms per buffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/CaptureHost.h"
#include "audio/SampleSink.h"
#include "audio/WaveCapture.h"
#include "platform/FakeWaveInSystem.h"

namespace reviv {
namespace {

// Keeps only the last sample of each call, which the benchmark loop reads so the conversion's
// output counts as used; it reads samples[n - 1], so every call must bring at least one sample.
struct NullSink : SampleSink {
    float last = 0;
    void processSamples(const float* samples, size_t n) override { last = samples[n - 1]; }
    void resetFilters() override {}
    void restartCycle() override {}
};

struct QuietHost : CaptureHost {
    void captureFailed(const char*, const std::string&) override {}
    void captureChanged() override {}
    void allNotesOff() override {}
    void redrawKeyboard() override {}
    bool fileConverting() const override { return false; }
    void postDeviceLost() override {}
};

void BM_CompletedBuffer(benchmark::State& state) {
    FakeWaveInSystem system;
    NullSink sink;
    QuietHost host;
    WaveCapture capture{system, sink, host};
    capture.setWaveInButton(true);
    capture.startCapture();
    // 220 bytes are one completed buffer of 110 samples at two bytes each; the same bytes every
    // iteration give every iteration the same work.
    std::vector<uint8_t> bytes(220, 0x42);
    FakeWaveInDevice* device = system.device();
    device->keepCallLog(false);
    for (auto _ : state) {
        device->deliverBytes(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(sink.last);
    }
    // Counts 110 samples per delivered buffer, so the reported rate is in samples per second.
    state.SetItemsProcessed(state.iterations() * 110);
    capture.stopCapture();
}
BENCHMARK(BM_CompletedBuffer);

}  // namespace
}  // namespace reviv

BENCHMARK_MAIN();
