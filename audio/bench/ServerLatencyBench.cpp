// Live note-on latency through the real sound server: a melody is played into
// a private server's null sink and captured from its monitor by WaveCapture,
// which feeds the note detector started as the program starts it. For each
// note of the melody it prints the time from the arrival, in the program, of
// the capture fragment holding the note's first sample to the note-on; and,
// next to it, the engine's own delay on the same signal converted offline
// (decision sample minus the note's first sample), which is what the live
// figure cannot be below. Then the note-on latency with the fragment
// included, from the moment the note's first sample reached the server (the
// fragment's arrival less the samples after it in the fragment), for the
// notes from C4 up and below C4 apart.
//
// Usage: reviv_server_latency_bench [--notes N] [--low-latency] [--offline]
//   --low-latency: the low-latency decision and its small fragments
//   --offline: only the engine's own delay, without a sound server
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "testsupport/PulseTestServer.h"
#include "audio/CaptureHost.h"
#include "audio/DetectorSink.h"
#include "audio/WaveCapture.h"
#include "engine/NoteDetector.h"
#include "engine/NoteListener.h"
#include "platform/PulseWaveInSystem.h"
#include "settings/EngineSettings.h"
#include "settings/SettingsModel.h"
#include "testsupport/Melody.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rate = 11025;
constexpr int NoteOffset = 22;  // detector note index to MIDI key

struct QuietHost : CaptureHost {
    void captureFailed(const char* text, const std::string&) override {
        std::fprintf(stderr, "capture error: %s\n", text);
    }
    void captureChanged() override {}
    void allNotesOff() override {}
    void redrawKeyboard() override {}
    bool fileConverting() const override { return false; }
    void postDeviceLost() override {}
};

// Notes its fragments' arrival times and where the signal first gets loud.
class TimingSink final : public SampleSink {
public:
    explicit TimingSink(SampleSink& next) : next_(next) {
        arrivals_.reserve(100000);
        onsets_.reserve(10000);
    }
    void processSamples(const float* samples, size_t count) override {
        const Clock::time_point now = Clock::now();
        if (captureThread_.load(std::memory_order_relaxed) == 0) captureThread_ = gettid();
        for (size_t i = 0; i < count; ++i) {
            if (std::abs(samples[i]) <= 1500) {
                ++quiet_;
                continue;
            }
            if (firstLoud_ < 0) firstLoud_ = static_cast<int64_t>(fed_ + i);
            // Loud after 100 ms of quiet: a note of the melody begins.
            if (quiet_ >= Rate / 10 && onsets_.size() < onsets_.capacity()) onsets_.push_back(fed_ + i);
            quiet_ = 0;
        }
        if (arrivals_.size() < arrivals_.capacity()) arrivals_.push_back({fed_ + count, now});
        fed_ += count;
        next_.processSamples(samples, count);
    }
    void resetFilters() override { next_.resetFilters(); }
    void restartCycle() override { next_.restartCycle(); }

    int64_t firstLoud() const { return firstLoud_; }
    // The thread that delivers the audio (the sound server client's own).
    pid_t captureThread() const { return captureThread_.load(); }
    // Where each note began in the captured signal, found on the signal
    // itself: a server that skips or fills a stretch moves the later notes.
    const std::vector<uint64_t>& onsets() const { return onsets_; }
    // When the fragment holding sample `index` arrived.
    Clock::time_point arrivalOf(uint64_t index) const {
        for (const Arrival& a : arrivals_)
            if (a.end > index) return a.at;
        return Clock::time_point::max();
    }
    // When sample `index` itself reached the server: its fragment's arrival
    // less the time of the samples after it in the fragment.
    Clock::time_point soundOf(uint64_t index) const {
        for (const Arrival& a : arrivals_)
            if (a.end > index)
                return a.at - std::chrono::microseconds((a.end - index) * 1000000 / static_cast<uint64_t>(Rate));
        return Clock::time_point::max();
    }
    // The gaps between fragment arrivals, in ms: a server that delivers in
    // bursts shows gaps far above the fragment's own length.
    std::vector<double> gapsMs() const {
        std::vector<double> gaps;
        for (size_t k = 1; k < arrivals_.size(); ++k)
            gaps.push_back(std::chrono::duration<double, std::milli>(arrivals_[k].at - arrivals_[k - 1].at).count());
        return gaps;
    }
    // The median number of samples a call brought (a capture buffer).
    uint64_t medianFragment() const {
        std::vector<uint64_t> sizes;
        for (size_t k = 1; k < arrivals_.size(); ++k) sizes.push_back(arrivals_[k].end - arrivals_[k - 1].end);
        if (sizes.empty()) return 0;
        std::sort(sizes.begin(), sizes.end());
        return sizes[sizes.size() / 2];
    }

private:
    struct Arrival {
        uint64_t end;  // samples fed once this fragment was in
        Clock::time_point at;
    };
    SampleSink& next_;
    std::vector<Arrival> arrivals_;
    std::vector<uint64_t> onsets_;
    std::atomic<pid_t> captureThread_{0};
    uint64_t fed_ = 0;
    uint64_t quiet_ = Rate;
    int64_t firstLoud_ = -1;
};

struct NoteOns : NoteListener {
    std::mutex mutex;
    std::vector<std::pair<int, Clock::time_point>> ons;
    void noteOn(const NoteEvent& e) override {
        const int note = e.note;
        const auto now = Clock::now();
        std::lock_guard lock(mutex);
        ons.emplace_back(note + NoteOffset, now);
    }
    void noteOff(const NoteEvent&) override {}
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
};

// Counts samples so note-ons can be placed on the signal's own clock.
struct CountingListener : NoteListener {
    uint64_t at = 0;
    std::vector<std::pair<int, uint64_t>> ons;
    void noteOn(const NoteEvent& e) override { ons.emplace_back(e.note + NoteOffset, at); }
    void noteOff(const NoteEvent&) override {}
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
};

// CPU time of the whole process (capture thread, the sound server client's
// thread, engine), in seconds.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// CPU time of one thread of this process, in seconds (0 if unknown).
double threadCpuSeconds(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    if (thread == 0 || !std::getline(stat, line)) return 0;
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th, stime the 15th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k)
        if (k >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// First note-on of `key` at or after `from`.
template <typename T, typename Less>
const std::pair<int, T>* firstOn(const std::vector<std::pair<int, T>>& ons, int key, T from, Less before) {
    for (const auto& on : ons)
        if (on.first == key && !before(on.second, from)) return &on;
    return nullptr;
}

}  // namespace
}  // namespace reviv

int main(int argc, char** argv) {
    using namespace reviv;
    int count = 24;
    bool lowLatency = false;
    bool offline = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--notes") == 0 && i + 1 < argc) count = std::max(2, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--low-latency") == 0) lowLatency = true;
        if (std::strcmp(argv[i], "--offline") == 0) offline = true;
    }

    // Notes of 400 ms every 600 ms over two octaves, so each is a fresh onset.
    std::vector<test::MelodyNote> melody;
    for (int k = 0; k < count; ++k) melody.push_back({48 + (k * 5) % 24, 500 + k * 600, 400});
    const int totalMs = 500 + count * 600 + 500;

    // The engine's own delay, offline on the signal at its own rate.
    std::vector<double> engineMs;
    std::vector<double> engineHighMs;  // C4 and up
    std::vector<double> engineLowMs;
    {
        NoteDetector detector;
        SettingsModel model;
        model.lowLatency = lowLatency ? 1 : 0;
        startEngine(detector, 100, model);
        CountingListener listener;
        detector.setListener(&listener);
        const std::vector<int16_t> pcm = test::renderMelody(melody, totalMs, Rate, 12000);
        std::vector<float> samples(pcm.begin(), pcm.end());
        // A block at a time, so that every decision is placed on its own sample.
        for (size_t at = 0; at < samples.size(); at += BlockLength) {
            const size_t n = std::min<size_t>(BlockLength, samples.size() - at);
            listener.at = at + n;
            detector.processSamples(samples.data() + at, n);
        }
        detector.setListener(nullptr);
        for (const test::MelodyNote& note : melody) {
            const uint64_t start = static_cast<uint64_t>(note.startMs) * Rate / 1000;
            const auto* on = firstOn(listener.ons, note.midiNote, start, std::less<uint64_t>());
            if (on == nullptr || on->second - start >= Rate / 2) continue;
            const double ms = static_cast<double>(on->second - start) * 1000.0 / Rate;
            engineMs.push_back(ms);
            (note.midiNote >= 60 ? engineHighMs : engineLowMs).push_back(ms);
        }
    }

    std::printf("engine delay C4 and up: median %.1f ms, p95 %.1f ms; below C4: median %.1f ms, p95 %.1f ms\n",
                percentile(engineHighMs, 0.5), percentile(engineHighMs, 0.95), percentile(engineLowMs, 0.5),
                percentile(engineLowMs, 0.95));
    std::fflush(stdout);
    if (offline) return 0;

    test::PulseTestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no private sound server: %s\n", server.why().c_str());
        return 1;
    }
    const std::string wav = server.folder() + "/melody.wav";
    if (!test::writeWave(wav, test::renderMelody(melody, totalMs, 44100, 12000), 44100)) return 1;

    NoteDetector detector;
    SettingsModel model;
    model.lowLatency = lowLatency ? 1 : 0;
    startEngine(detector, 100, model);
    NoteOns ons;
    detector.setListener(&ons);
    DetectorSink detectorSink{detector};
    TimingSink timing{detectorSink};
    QuietHost host;
    PulseWaveInSystem system;
    WaveCapture capture{system, timing, host};
    capture.setLowLatency(lowLatency);
    capture.setWaveInButton(true);
    for (const WaveInDeviceInfo& d : system.devices())
        if (d.name == test::PulseTestServer::MonitorDescription) capture.setDevice(d.id);
    capture.startCapture();
    if (!capture.inputActive()) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpu0 = processCpuSeconds();
    const double threadCpu0 = threadCpuSeconds(timing.captureThread());
    const Clock::time_point wall0 = Clock::now();
    if (!server.waitPlayer(server.play(wav))) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpu = processCpuSeconds() - cpu0;
    const double threadCpu = threadCpuSeconds(timing.captureThread()) - threadCpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    capture.stopCapture();
    detector.setListener(nullptr);

    if (timing.firstLoud() < 0) {
        std::fprintf(stderr, "the melody never arrived\n");
        return 1;
    }
    // Each note from where it was heard to begin; failing that, from the
    // first loud sample at the file's pace.
    std::vector<double> liveMs;
    std::vector<double> highMs;  // from the sound, C4 and up
    std::vector<double> lowMs;   // from the sound, below C4
    const bool onsetsFound = timing.onsets().size() == melody.size();
    if (!onsetsFound) std::fprintf(stderr, "%zu onsets heard for %zu notes: placed by the first\n",
                                   timing.onsets().size(), melody.size());
    for (size_t k = 0; k < melody.size(); ++k) {
        const test::MelodyNote& note = melody[k];
        const int64_t offset = static_cast<int64_t>(note.startMs - melody[0].startMs) * Rate / 1000;
        const auto first = onsetsFound ? timing.onsets()[k] : static_cast<uint64_t>(timing.firstLoud() + offset);
        const auto arrived = timing.arrivalOf(first);
        const auto* on = firstOn(ons.ons, note.midiNote, arrived - std::chrono::milliseconds(30),
                                 std::less<Clock::time_point>());
        if (on == nullptr) continue;
        const double ms = std::chrono::duration<double, std::milli>(on->second - arrived).count();
        if (ms >= 500) continue;
        liveMs.push_back(ms);
        const double fromSound = std::chrono::duration<double, std::milli>(on->second - timing.soundOf(first)).count();
        (note.midiNote >= 60 ? highMs : lowMs).push_back(fromSound);
    }
    std::printf("notes %d: engine delay offline (converter) found %zu, live found %zu\n", count, engineMs.size(),
                liveMs.size());
    std::printf("engine delay ms:           median %.1f  p95 %.1f\n", percentile(engineMs, 0.5),
                percentile(engineMs, 0.95));
    std::printf("live fragment -> note-on:  median %.1f  p95 %.1f\n", percentile(liveMs, 0.5),
                percentile(liveMs, 0.95));
    std::printf("CPU while capturing, %% of one core: capture thread (server client and engine) %.2f, "
                "whole process %.2f\n",
                100.0 * threadCpu / wall, 100.0 * cpu / wall);
    std::printf("buffers fed to the detector: median %.1f ms (%llu samples)\n",
                static_cast<double>(timing.medianFragment()) * 1000.0 / Rate,
                static_cast<unsigned long long>(timing.medianFragment()));
    const std::vector<double> gaps = timing.gapsMs();
    std::printf("arrival gaps: median %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(gaps, 0.5),
                percentile(gaps, 0.99), percentile(gaps, 1.0));
    std::printf("latency C4 and up: median %.1f ms, p95 %.1f ms, %zu notes\n", percentile(highMs, 0.5),
                percentile(highMs, 0.95), highMs.size());
    std::printf("latency below C4: median %.1f ms, p95 %.1f ms, %zu notes\n", percentile(lowMs, 0.5),
                percentile(lowMs, 0.95), lowMs.size());
    return 0;
}
