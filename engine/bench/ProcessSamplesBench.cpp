// Speed of the note detector on three minutes of a generated melody with
// harmonics and noise, fed in capture-sized buffers of 110 samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "engine/NoteDetector.h"

namespace {

std::vector<float> melody(int seconds) {
    const std::size_t length = static_cast<std::size_t>(seconds) * reviv::EngineSampleRate;
    std::vector<float> signal(length);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 300.0);
    std::uniform_int_distribution<int> pitch(20, 60);
    const double harmonics[] = {1.0, 0.8, 0.5, 0.3, 0.15};
    const std::size_t noteLength = reviv::EngineSampleRate / 4;  // quarter-second notes
    double phase[5] = {};
    double frequency = 0;
    for (std::size_t t = 0; t < length; ++t) {
        if (t % noteLength == 0) frequency = reviv::NoteDetector::noteFrequency(pitch(random), 0);
        const double envelope = 1.0 - static_cast<double>(t % noteLength) / static_cast<double>(noteLength);
        double x = noise(random);
        for (int k = 0; k < 5; ++k) {
            phase[k] += 2 * std::numbers::pi * frequency * (k + 1) / reviv::EngineSampleRate;
            x += 6000 * envelope * harmonics[k] * std::sin(phase[k]);
        }
        signal[t] = static_cast<float>(x);
    }
    return signal;
}

class CountingListener : public reviv::NoteListener {
public:
    void noteOn(int) override { ++events; }
    void noteOff(int) override { ++events; }
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
    long events = 0;
};

void processSamples(benchmark::State& state) {
    const std::vector<float> signal = melody(180);
    reviv::NoteDetector detector;
    reviv::AnalysisSettings settings;
    settings.autoTune = static_cast<int32_t>(state.range(0));
    detector.startUp(100, settings);
    CountingListener listener;
    detector.setListener(&listener);
    constexpr std::size_t buffer = 110;
    for (auto _ : state) {
        for (std::size_t t = 0; t + buffer <= signal.size(); t += buffer) {
            detector.processSamples(signal.data() + t, buffer);
        }
        benchmark::DoNotOptimize(listener.events);
    }
    const double samples = static_cast<double>(state.iterations()) * static_cast<double>(signal.size());
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["realtime_x"] =
        benchmark::Counter(samples / reviv::EngineSampleRate, benchmark::Counter::kIsRate);
    state.counters["notes"] = static_cast<double>(listener.events) / static_cast<double>(state.iterations());
}

BENCHMARK(processSamples)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
