// Live note-on latency through the real sound server: a melody is played into
// a private server's null sink and captured from its monitor by WaveCapture,
// which feeds the note detector started as the program starts it. For each
// note of the melody it prints the time from the arrival, in the program, of
// the capture fragment holding the note's first sample to the note-on; and,
// next to it, the engine's own delay on the same signal converted offline
// (decision sample minus the note's first sample), which is what the live
// figure cannot be below. The server's own buffering before the fragment
// arrives (its fragment is 10 ms) comes on top.
//
// Usage: reviv_server_latency_bench [--notes N]
#include <algorithm>
#include <chrono>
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
    void showError(const char* text) override { std::fprintf(stderr, "capture error: %s\n", text); }
    void redrawSpectrum() override {}
    void updateControls() override {}
    void showWaveInButton(bool) override {}
    void allNotesOff() override {}
    void redrawKeyboard() override {}
    bool fileConverting() const override { return false; }
    void postDeviceLost() override {}
};

// Notes its fragments' arrival times and where the signal first gets loud.
class TimingSink final : public SampleSink {
public:
    explicit TimingSink(SampleSink& next) : next_(next) { arrivals_.reserve(100000); }
    void processSamples(const float* samples, size_t count) override {
        const Clock::time_point now = Clock::now();
        if (firstLoud_ < 0)
            for (size_t i = 0; i < count; ++i)
                if (std::abs(samples[i]) > 1500) {
                    firstLoud_ = static_cast<int64_t>(fed_ + i);
                    break;
                }
        if (arrivals_.size() < arrivals_.capacity()) arrivals_.push_back({fed_ + count, now});
        fed_ += count;
        next_.processSamples(samples, count);
    }
    void resetFilters() override { next_.resetFilters(); }
    void restartCycle() override { next_.restartCycle(); }

    int64_t firstLoud() const { return firstLoud_; }
    // When the fragment holding sample `index` arrived.
    Clock::time_point arrivalOf(uint64_t index) const {
        for (const Arrival& a : arrivals_)
            if (a.end > index) return a.at;
        return Clock::time_point::max();
    }

private:
    struct Arrival {
        uint64_t end;  // samples fed once this fragment was in
        Clock::time_point at;
    };
    SampleSink& next_;
    std::vector<Arrival> arrivals_;
    uint64_t fed_ = 0;
    int64_t firstLoud_ = -1;
};

struct NoteOns : NoteListener {
    std::mutex mutex;
    std::vector<std::pair<int, Clock::time_point>> ons;
    void noteOn(int note) override {
        const auto now = Clock::now();
        std::lock_guard lock(mutex);
        ons.emplace_back(note + NoteOffset, now);
    }
    void noteOff(int) override {}
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
};

// Counts samples so note-ons can be placed on the signal's own clock.
struct CountingListener : NoteListener {
    uint64_t at = 0;
    std::vector<std::pair<int, uint64_t>> ons;
    void noteOn(int note) override { ons.emplace_back(note + NoteOffset, at); }
    void noteOff(int) override {}
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
};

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
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--notes") == 0) count = std::max(2, std::atoi(argv[i + 1]));

    // Notes of 400 ms every 600 ms over two octaves, so each is a fresh onset.
    std::vector<test::MelodyNote> melody;
    for (int k = 0; k < count; ++k) melody.push_back({48 + (k * 5) % 24, 500 + k * 600, 400});
    const int totalMs = 500 + count * 600 + 500;

    // The engine's own delay, offline on the signal at its own rate.
    std::vector<double> engineMs;
    {
        NoteDetector detector;
        SettingsModel model;
        startEngine(detector, 100, model);
        CountingListener listener;
        detector.setListener(&listener);
        const std::vector<int16_t> pcm = test::renderMelody(melody, totalMs, Rate, 12000);
        std::vector<float> samples(pcm.begin(), pcm.end());
        for (size_t at = 0; at < samples.size(); at += 110) {
            const size_t n = std::min<size_t>(110, samples.size() - at);
            listener.at = at + n;
            detector.processSamples(samples.data() + at, n);
        }
        detector.setListener(nullptr);
        for (const test::MelodyNote& note : melody) {
            const uint64_t start = static_cast<uint64_t>(note.startMs) * Rate / 1000;
            const auto* on = firstOn(listener.ons, note.midiNote, start, std::less<uint64_t>());
            if (on != nullptr && on->second - start < Rate / 2)
                engineMs.push_back(static_cast<double>(on->second - start) * 1000.0 / Rate);
        }
    }

    test::PulseTestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no private sound server: %s\n", server.why().c_str());
        return 1;
    }
    const std::string wav = server.folder() + "/melody.wav";
    if (!test::writeWave(wav, test::renderMelody(melody, totalMs, 44100, 12000), 44100)) return 1;

    NoteDetector detector;
    SettingsModel model;
    startEngine(detector, 100, model);
    NoteOns ons;
    detector.setListener(&ons);
    DetectorSink detectorSink{detector};
    TimingSink timing{detectorSink};
    QuietHost host;
    PulseWaveInSystem system;
    WaveCapture capture{system, timing, host};
    capture.setWaveInButton(true);
    capture.fillWaveInList(test::PulseTestServer::MonitorDescription);
    if (!capture.inputActive()) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!server.waitPlayer(server.play(wav))) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    capture.stopCapture();
    detector.setListener(nullptr);

    if (timing.firstLoud() < 0) {
        std::fprintf(stderr, "the melody never arrived\n");
        return 1;
    }
    // The first loud sample is the first note's start; the others follow at the file's pace.
    std::vector<double> liveMs;
    for (const test::MelodyNote& note : melody) {
        const int64_t offset = static_cast<int64_t>(note.startMs - melody[0].startMs) * Rate / 1000;
        const auto arrived = timing.arrivalOf(static_cast<uint64_t>(timing.firstLoud() + offset));
        const auto* on = firstOn(ons.ons, note.midiNote, arrived - std::chrono::milliseconds(30),
                                 std::less<Clock::time_point>());
        if (on == nullptr) continue;
        const double ms = std::chrono::duration<double, std::milli>(on->second - arrived).count();
        if (ms < 500) liveMs.push_back(ms);
    }
    std::printf("notes %d: engine delay offline (converter) found %zu, live found %zu\n", count, engineMs.size(),
                liveMs.size());
    std::printf("engine delay ms:           median %.1f  p95 %.1f\n", percentile(engineMs, 0.5),
                percentile(engineMs, 0.95));
    std::printf("live fragment -> note-on:  median %.1f  p95 %.1f\n", percentile(liveMs, 0.5),
                percentile(liveMs, 0.95));
    return 0;
}
