// Live capture figures: the fake wave-in device delivers a melody (harmonics
// as the default harmonic model has them, plus noise) in 220-byte fragments
// to WaveCapture, which feeds the note detector started as the program
// starts it. Prints
//  - the CPU time of the capture path and the engine as a share of one core
//    at 11025 samples per second (thread CPU time over audio time), with Auto
//    Tune off and on, and for the automatic analysis (auto preset: harmonic
//    sieve, single voice, the input gain in capture); and for the
//    low-latency decision, plain and automatic, in 44-byte (2 ms) fragments
//    into its 22-sample buffers;
//  - the time from a fragment's arrival at the device callback to the
//    note-on its last sample's decision step triggers, next to the time one
//    fragment takes to process: note-ons fire inside the delivery that
//    completes their decision step, so nothing queues in between.
//
// Usage: reviv_live_capture_bench [--minutes N] [--runs N]
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/CaptureHost.h"
#include "audio/DetectorSink.h"
#include "engine/AmplitudeScale.h"
#include "audio/WaveCapture.h"
#include "engine/NoteDetector.h"
#include "engine/NoteListener.h"
#include "platform/FakeWaveInSystem.h"
#include "settings/EngineSettings.h"
#include "settings/SettingsModel.h"
#include "testsupport/Melody.h"
#include "testsupport/Tones.h"
#include "testsupport/WhiteNoise.h"

namespace reviv {
namespace {

constexpr int Rate = 11025;
constexpr size_t FragmentBytes = 220;
constexpr size_t FragmentSamples = FragmentBytes / 2;
constexpr double CpuTargetPercent = 1.0;

using Clock = std::chrono::steady_clock;

// The window's side of capture, reduced to what a benchmark needs.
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

// Notes leaving the engine with nothing behind them (no synthesizer, no
// recorder): each note-on's time and the fragment being delivered then.
// Room is reserved up front so the audio path does not allocate.
class TimingListener : public NoteListener {
public:
    struct NoteOnTime {
        Clock::time_point at;
        size_t fragment;
    };

    explicit TimingListener(size_t room) { onTimes_.reserve(room); }
    void setFragment(size_t fragment) { fragment_ = fragment; }
    void noteOn(const NoteEvent&) override {
        const Clock::time_point now = Clock::now();
        if (onTimes_.size() < onTimes_.capacity()) onTimes_.push_back({now, fragment_});
        ++ons_;
    }
    void noteOff(const NoteEvent&) override { ++offs_; }
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override { ++proposals_; }

    const std::vector<NoteOnTime>& onTimes() const { return onTimes_; }
    size_t ons() const { return ons_; }
    size_t offs() const { return offs_; }
    size_t proposals() const { return proposals_; }

private:
    std::vector<NoteOnTime> onTimes_;
    size_t fragment_ = 0;
    size_t ons_ = 0;
    size_t offs_ = 0;
    size_t proposals_ = 0;
};

// A melody filling `seconds` (notes of 150..600 ms, sometimes two at once,
// over four octaves) with overtones 2f, 3f, 4f weighted as the default
// harmonic scale (900, 860, 500, 200), its tones at levels up to 9000, and
// white noise 30 dB below the peak. Fixed seeds: every run is the same.
std::vector<int16_t> renderMelody(double seconds, size_t& toneCount) {
    const std::vector<test::MelodyNote> notes = test::randomMelody(seconds);
    toneCount = notes.size();
    std::vector<double> mix(static_cast<size_t>(seconds * Rate), 0.0);
    test::addMelody(mix, notes, Rate, 9000);
    test::WhiteNoise noise(7, 9000.0 * 0.0316 / 3);
    std::vector<int16_t> samples(mix.size());
    for (size_t s = 0; s < mix.size(); ++s) samples[s] = test::pcm16(mix[s] + noise.next());
    return samples;
}

// Little-endian bytes, as a sound card delivers them.
std::vector<uint8_t> toBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return bytes;
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The engine and capture set up as the program does on start-up with the
// fallback settings, the capture button on and the "Wave Mapper" selected.
enum class Mode { Plain, AutoTune, Automatic, LowLatency, AutomaticLowLatency };

bool lowLatency(Mode mode) { return mode == Mode::LowLatency || mode == Mode::AutomaticLowLatency; }

// The fragment a device delivers: 10 ms, or the 2 ms the low-latency decision asks for.
size_t fragmentBytesFor(Mode mode) { return lowLatency(mode) ? 44 : FragmentBytes; }

struct LiveRig {
    SettingsModel model;
    NoteDetector detector;
    DetectorSink sink{detector};
    FakeWaveInSystem system;
    QuietHost host;
    WaveCapture capture{system, sink, host};
    TimingListener listener;

    LiveRig(Mode mode, size_t noteRoom) : listener(noteRoom) {
        model.autoTune = mode == Mode::AutoTune ? 1 : 0;
        if (mode == Mode::Automatic || mode == Mode::AutomaticLowLatency) {
            model.automatic = 1;
            model.singleVoice = 1;
            capture.setAutoGain(true);
        }
        model.lowLatency = lowLatency(mode) ? 1 : 0;
        capture.setLowLatency(lowLatency(mode));
        startEngine(detector, StandardAmplitudeScale, model);
        detector.setListener(&listener);
        capture.setWaveInButton(true);
        capture.startCapture();
    }
    ~LiveRig() {
        capture.stopCapture();
        detector.setListener(nullptr);
    }
    FakeWaveInDevice* device() { return system.device(); }
};

struct CpuFigure {
    double percent = 0;
    size_t ons = 0;
    size_t proposals = 0;
    bool ok = false;
};

// Delivers `bytes` `passes` times, as fast as the thread can, and divides its
// CPU time by the audio time delivered.
CpuFigure measureCpu(const std::vector<uint8_t>& bytes, int passes, Mode mode) {
    LiveRig rig(mode, 0);
    FakeWaveInDevice* device = rig.device();
    CpuFigure figure;
    if (device == nullptr || !device->started()) return figure;
    device->keepCallLog(false);
    size_t lost = 0;
    const size_t fragment = fragmentBytesFor(mode);
    const double cpu0 = threadCpuSeconds();
    for (int pass = 0; pass < passes; ++pass)
        for (size_t at = 0; at + fragment <= bytes.size(); at += fragment)
            lost += device->deliverBytes(bytes.data() + at, fragment);
    const double cpu = threadCpuSeconds() - cpu0;
    const double audio =
        static_cast<double>(passes) * static_cast<double>(bytes.size() / fragment) * (fragment / 2) / Rate;
    figure.percent = 100.0 * cpu / audio;
    figure.ons = rig.listener.ons();
    figure.proposals = rig.listener.proposals();
    figure.ok = lost == 0;
    return figure;
}

struct Distribution {
    double min = 0, p50 = 0, p90 = 0, p99 = 0, max = 0;
};

Distribution distributionOf(std::vector<double> values) {
    Distribution d;
    if (values.empty()) return d;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
    };
    d = {values.front(), at(0.5), at(0.9), at(0.99), values.back()};
    return d;
}

struct LatencyFigures {
    Distribution noteOn;         // arrival of the fragment -> note-on
    Distribution fragment;       // arrival -> the delivery returned, every fragment
    Distribution noteFragment;   // the same for fragments that switched a note on
    size_t noteOns = 0;
    size_t insideOwnDelivery = 0;  // note-ons stamped before their fragment's delivery returned
    bool ok = false;
};

// Delivers the melody once in real order, stamping each fragment on arrival
// and on return, and each note-on as it fires.
LatencyFigures measureLatency(const std::vector<uint8_t>& bytes) {
    const size_t fragments = bytes.size() / FragmentBytes;
    LiveRig rig(Mode::Plain, fragments);
    FakeWaveInDevice* device = rig.device();
    LatencyFigures figures;
    if (device == nullptr || !device->started()) return figures;
    device->keepCallLog(false);
    std::vector<Clock::time_point> arrival(fragments), returned(fragments);
    size_t lost = 0;
    for (size_t f = 0; f < fragments; ++f) {
        rig.listener.setFragment(f);
        arrival[f] = Clock::now();
        lost += device->deliverBytes(bytes.data() + f * FragmentBytes, FragmentBytes);
        returned[f] = Clock::now();
    }
    std::vector<double> onLatency, fragmentTime, noteFragmentTime;
    for (size_t f = 0; f < fragments; ++f) fragmentTime.push_back(micros(returned[f] - arrival[f]));
    for (const auto& on : rig.listener.onTimes()) {
        onLatency.push_back(micros(on.at - arrival[on.fragment]));
        noteFragmentTime.push_back(micros(returned[on.fragment] - arrival[on.fragment]));
        if (on.at <= returned[on.fragment]) ++figures.insideOwnDelivery;
    }
    figures.noteOns = rig.listener.onTimes().size();
    figures.noteOn = distributionOf(std::move(onLatency));
    figures.fragment = distributionOf(std::move(fragmentTime));
    figures.noteFragment = distributionOf(std::move(noteFragmentTime));
    figures.ok = lost == 0 && figures.noteOns == rig.listener.ons();
    return figures;
}

void printRow(const char* name, const Distribution& d) {
    std::printf("  %-38s %8.2f %8.2f %8.2f %8.2f %8.2f\n", name, d.min, d.p50, d.p90, d.p99, d.max);
}

int run(int argc, char** argv) {
    double minutes = 2;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) {
            minutes = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--minutes N] [--runs N]\n", argv[0]);
            return 2;
        }
    }
    if (!(minutes >= 0.1) || runs < 1) {
        std::fprintf(stderr, "need at least 0.1 minutes and one run\n");
        return 2;
    }

    // One minute of melody, looped for the CPU figure.
    size_t toneCount = 0;
    const double melodySeconds = std::min(60.0, minutes * 60);
    const std::vector<uint8_t> bytes = toBytes(renderMelody(melodySeconds, toneCount));
    const int passes = std::max(1, static_cast<int>(std::lround(minutes * 60 / melodySeconds)));
    const double audioSeconds = passes * static_cast<double>(bytes.size() / FragmentBytes) * FragmentSamples / Rate;

    std::printf("Live capture: fake wave-in device, %zu-byte fragments, %d samples/s, note detector started\n"
                "with the fallback settings and spectrum height %d; melody of %zu tones (harmonics 1, 0.956,\n"
                "0.556, 0.222; noise 30 dB down), %.0f s of audio per run, %d runs; %s kernels.\n\n",
                FragmentBytes, Rate, StandardAmplitudeScale, toneCount, audioSeconds, runs, NoteDetector().kernelName());

    bool ok = true;
    std::printf("CPU of capture + engine, %% of one core (target below %.1f %%)\n", CpuTargetPercent);
    std::printf("  %-14s %9s %9s %9s %10s %10s\n", "analysis", "best", "median", "worst", "note-ons", "proposals");
    for (const Mode mode :
         {Mode::Plain, Mode::AutoTune, Mode::Automatic, Mode::LowLatency, Mode::AutomaticLowLatency}) {
        std::vector<CpuFigure> figures;
        for (int r = 0; r < runs; ++r) figures.push_back(measureCpu(bytes, passes, mode));
        std::sort(figures.begin(), figures.end(),
                  [](const CpuFigure& a, const CpuFigure& b) { return a.percent < b.percent; });
        for (const CpuFigure& f : figures) ok = ok && f.ok;
        const CpuFigure& median = figures[figures.size() / 2];
        const char* name = mode == Mode::Plain                 ? "plain"
                           : mode == Mode::AutoTune            ? "Auto Tune"
                           : mode == Mode::Automatic           ? "automatic"
                           : mode == Mode::LowLatency          ? "low latency"
                                                               : "auto, low lat.";
        std::printf("  %-14s %8.3f%% %8.3f%% %8.3f%% %10zu %10zu  %s\n", name,
                    figures.front().percent, median.percent, figures.back().percent, median.ons,
                    median.proposals, median.percent < CpuTargetPercent ? "meets target" : "MISSES target");
    }

    const LatencyFigures latency = measureLatency(bytes);
    ok = ok && latency.ok;
    std::printf("\nLatency, microseconds (one decision step per fragment: %zu samples = %.2f ms of audio)\n",
                FragmentSamples, 1000.0 * FragmentSamples / Rate);
    std::printf("  %-38s %8s %8s %8s %8s %8s\n", "", "min", "median", "p90", "p99", "max");
    printRow("fragment arrival -> note-on", latency.noteOn);
    printRow("processing, fragments with a note-on", latency.noteFragment);
    printRow("processing, every fragment", latency.fragment);
    std::printf("  note-ons: %zu, fired inside the delivery of their own fragment: %zu\n", latency.noteOns,
                latency.insideOwnDelivery);
    std::printf("  (wall-clock times: a maximum far above the median is the thread being preempted)\n");
    std::printf("  => %s\n", latency.noteOns > 0 && latency.insideOwnDelivery == latency.noteOns
                                     ? "no queueing: every note-on fires while its fragment is processed"
                                     : "SOME NOTE-ONS FIRED OUTSIDE THEIR FRAGMENT'S DELIVERY");
    if (!ok) std::fprintf(stderr, "some fragments found no queued buffer or note-ons were not all stamped\n");
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace reviv

int main(int argc, char** argv) { return reviv::run(argc, argv); }
