// Speed of the note detector on three minutes of a generated melody with
// harmonics and noise, fed in capture-sized buffers of 110 samples: samples
// per second and the multiple of real time (realtime_x), with Auto Tune off
// and on, with the ordinary and the low-latency decision, for every
// instruction-set variant this processor runs (the first is the one the
// program uses), and for the plain reference detector when the tests are
// built.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "BankKernels.h"
#include "engine/NoteDetector.h"
#include "testsupport/Tones.h"
#include "testsupport/WhiteNoise.h"
#ifdef REVIV_BENCH_REFERENCE
#include "reference/ReferenceDetector.h"
#endif

namespace {

// Quarter-second notes of five harmonics, each struck and decaying, over
// white noise.
std::vector<float> melody(int seconds) {
    constexpr std::array<double, 5> Harmonics{1.0, 0.8, 0.5, 0.3, 0.15};
    const std::size_t length = static_cast<std::size_t>(seconds) * reviv::EngineSampleRate;
    const std::size_t noteLength = reviv::EngineSampleRate / 4;
    std::vector<float> signal(length, 0.0f);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pitch(20, 60);
    for (std::size_t from = 0; from < length; from += noteLength) {
        reviv::test::Tone tone = reviv::test::bankTone(pitch(random), from, from + noteLength, Harmonics, 6000);
        tone.attackSeconds = 0.005;
        tone.decayPerSecond = 8;
        reviv::test::addTone(std::span<float>(signal), tone);
    }
    reviv::test::WhiteNoise noise(11, 300);
    for (float& x : signal) x += static_cast<float>(noise.next());
    return signal;
}

class CountingListener : public reviv::NoteListener {
public:
    void noteOn(const reviv::NoteEvent&) override { ++events; }
    void noteOff(const reviv::NoteEvent&) override { ++events; }
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
    long events = 0;
};

const std::vector<float>& signal() {
    static const std::vector<float> samples = melody(180);
    return samples;
}

// Feeds the whole signal once per iteration and reports the rates.
template <class Detector>
void feed(benchmark::State& state, Detector& detector, bool lowLatency = false) {
    const std::vector<float>& input = signal();
    reviv::AnalysisSettings settings;
    settings.autoTune = static_cast<int32_t>(state.range(0));
    settings.lowLatency = lowLatency ? 1 : 0;
    detector.startUp(100, settings);
    CountingListener listener;
    detector.setListener(&listener);
    constexpr std::size_t buffer = 110;
    for (auto _ : state) {
        for (std::size_t t = 0; t + buffer <= input.size(); t += buffer) {
            detector.processSamples(input.data() + t, buffer);
        }
        benchmark::DoNotOptimize(listener.events);
    }
    detector.setListener(nullptr);
    const double samples = static_cast<double>(state.iterations()) * static_cast<double>(input.size());
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["realtime_x"] =
        benchmark::Counter(samples / reviv::EngineSampleRate, benchmark::Counter::kIsRate);
    state.counters["notes"] = static_cast<double>(listener.events) / static_cast<double>(state.iterations());
}

void processSamples(benchmark::State& state) {
    const auto variants = reviv::availableBankKernels();
    const std::size_t variant = static_cast<std::size_t>(state.range(1));
    if (variant >= variants.size()) {
        state.SkipWithError("variant not available on this processor");
        return;
    }
    reviv::chooseBankKernels(variants[variant].name);
    reviv::NoteDetector detector;
    const bool lowLatency = state.range(2) != 0;
    feed(state, detector, lowLatency);
    state.SetLabel(std::string(detector.kernelName()) + (lowLatency ? ", low latency" : ""));
}

// Arguments: Auto Tune off/on, kernel variant (0 = widest available),
// ordinary/low-latency decision.
BENCHMARK(processSamples)->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

#ifdef REVIV_BENCH_REFERENCE
// The plain one-note-at-a-time detector the tests compare with: the speed
// before the arrays over the notes.
void processSamplesReference(benchmark::State& state) {
    reviv::test::ReferenceDetector detector;
    feed(state, detector);
    state.SetLabel("reference");
}

BENCHMARK(processSamplesReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
