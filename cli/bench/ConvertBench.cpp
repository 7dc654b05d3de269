// Speed and memory of whole conversions: writes a long melody (harmonics and
// noise) as a mono 11025 Hz and a stereo 44100 Hz 16-bit WAV file, runs
// revivaruvivodi-convert on each several times as a child process and prints
// the wall time from process start to file written, the multiple of real time
// and the child's peak resident memory. Then, side by side, the same stereo
// audio as a FLAC file against the WAV file (goal: at least half the WAV's
// speed), and a batch of 8 such WAV files in one call against 8 calls one
// after another (goal: at most 0.55 of their time).
//
// With --preset NAME (for instance auto, the automatic analysis) the single
// conversions run with that preset, with --low-latency with the low-latency
// decision.
//
// Usage: reviv_convert_bench [--minutes N] [--runs N] [--converter PATH] [--preset NAME] [--low-latency]
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "midi/RecordedEvent.h"
#include "playback/SmfReader.h"
#include "testsupport/Melody.h"
#include "testsupport/SoundFiles.h"
#include "testsupport/Tones.h"
#include "testsupport/WaveFiles.h"
#include "testsupport/WhiteNoise.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct WaveShape {
    const char* name;
    int rate;
    int channels;
    double targetTimesRealTime;
};

constexpr std::array<WaveShape, 2> Waves = {{
    {"mono 11025 Hz 16-bit", 11025, 1, 2500},
    {"stereo 44100 Hz 16-bit", 44100, 2, 1500},
}};

constexpr double LowLatencyTarget = 1000;
constexpr double MiB = 1024.0 * 1024.0;
constexpr double MemoryBaseBytes = 16 * MiB;

// The melody with the default harmonic model's overtones, its tones at
// levels up to 9000, and white noise 30 dB down, made a second at a time and
// handed to `write` as interleaved 16-bit samples. Stereo channels carry the
// same tones with their own noise.
template <typename Write>
void renderMelodySeconds(const std::vector<reviv::test::MelodyNote>& notes, double seconds, const WaveShape& format,
                         Write write) {
    const uint64_t frames = static_cast<uint64_t>(seconds * format.rate);
    reviv::test::WhiteNoise noise(7, 9000.0 * 0.0316 / 3);
    std::vector<double> mix(static_cast<size_t>(format.rate));
    std::vector<int16_t> samples;
    for (uint64_t at = 0; at < frames; at += mix.size()) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(mix.size(), frames - at));
        std::fill(mix.begin(), mix.end(), 0.0);
        reviv::test::addMelody(std::span<double>(mix).first(count), notes, format.rate, 9000, at);
        samples.clear();
        for (size_t s = 0; s < count; ++s)
            for (int c = 0; c < format.channels; ++c) samples.push_back(reviv::test::pcm16(mix[s] + noise.next()));
        if (!write(std::span<const int16_t>(samples))) return;
    }
}

bool writeMelodyWave(const fs::path& path, const std::vector<reviv::test::MelodyNote>& notes, double seconds,
                     const WaveShape& format) {
    reviv::test::WaveFileWriter file(path.string(), format.rate, format.channels,
                                     static_cast<uint64_t>(seconds * format.rate));
    renderMelodySeconds(notes, seconds, format, [&](std::span<const int16_t> block) {
        file.write(block);
        return file.ok();
    });
    return file.ok();
}

// The same audio, sample for sample, as a 16-bit FLAC file.
bool writeMelodyFlac(const fs::path& path, const std::vector<reviv::test::MelodyNote>& notes, double seconds,
                     const WaveShape& format) {
    reviv::test::SoundFileWriter file(path.string(), reviv::test::SoundFormat::Flac, format.rate, format.channels);
    renderMelodySeconds(notes, seconds, format, [&](std::span<const int16_t> block) {
        file.write(block);
        return file.ok();
    });
    return file.close();
}

struct RunResult {
    bool ok = false;
    double seconds = 0;
    long maxRssKiB = 0;
};

// Starts the converter with `args` and waits for it; the time runs from just
// before the process is created until it has exited (its files are then
// written). ok: exit status 0.
RunResult runConverterWith(const std::string& converter, const std::vector<std::string>& args) {
    std::vector<char*> argv = {const_cast<char*>(converter.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    RunResult r;
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, converter.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return r;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    const auto end = std::chrono::steady_clock::now();
    r.seconds = std::chrono::duration<double>(end - begin).count();
    r.maxRssKiB = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// The preset of the single conversions (--preset), if any.
std::string presetName;
// The single conversions decide with low latency (--low-latency).
bool lowLatency = false;

RunResult runConverter(const std::string& converter, const fs::path& input, const fs::path& output) {
    std::error_code ec;
    fs::remove(output, ec);
    std::vector<std::string> args;
    if (!presetName.empty()) args = {"--preset", presetName};
    if (lowLatency) args.emplace_back("--low-latency");
    args.push_back(input.string());
    args.push_back(output.string());
    RunResult r = runConverterWith(converter, args);
    r.ok = r.ok && fs::exists(output);
    return r;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The stereo 44100 Hz audio as FLAC and as WAV, converted in turns.
int compareFlacWithWave(const std::string& converter, const fs::path& dir,
                        const std::vector<reviv::test::MelodyNote>& tones, double seconds, int runs) {
    const WaveShape& shape = Waves[1];
    const fs::path wave = dir / "side.wav", flac = dir / "side.flac", midi = dir / "side.mid";
    if (!writeMelodyWave(wave, tones, seconds, shape) || !writeMelodyFlac(flac, tones, seconds, shape)) {
        std::fprintf(stderr, "cannot write the FLAC and WAV files\n");
        return 1;
    }
    std::printf("FLAC against WAV, %s (FLAC %.1f MiB, WAV %.1f MiB):\n", shape.name,
                static_cast<double>(fs::file_size(flac)) / MiB, static_cast<double>(fs::file_size(wave)) / MiB);
    std::vector<double> waveTimes, flacTimes;
    long flacPeakKiB = 0;
    for (int k = 0; k < runs; ++k) {
        const RunResult w = runConverter(converter, wave, midi);
        const RunResult f = runConverter(converter, flac, midi);
        if (!w.ok || !f.ok) {
            std::printf("  run %d: the converter failed\n", k + 1);
            return 1;
        }
        waveTimes.push_back(w.seconds);
        flacTimes.push_back(f.seconds);
        flacPeakKiB = std::max(flacPeakKiB, f.maxRssKiB);
        std::printf("  run %d: WAV %.3f s, FLAC %.3f s\n", k + 1, w.seconds, f.seconds);
    }
    const double speed = median(waveTimes) / median(flacTimes);
    std::printf("  median WAV %.3f s (%.0fx real time), FLAC %.3f s (%.0fx real time), peak memory %.2f MiB\n",
                median(waveTimes), seconds / median(waveTimes), median(flacTimes), seconds / median(flacTimes),
                static_cast<double>(flacPeakKiB) / 1024);
    std::printf("  FLAC at %.2f of the WAV's speed (goal at least 0.5: %s)\n\n", speed, speed >= 0.5 ? "met" : "not met");
    std::error_code ec;
    fs::remove(flac, ec);
    fs::remove(midi, ec);
    fs::remove(wave, ec);
    return 0;
}

// Eight stereo 44100 Hz files (links to one WAV file): one call after another,
// then one batch call on all cores.
int compareBatchWithSequence(const std::string& converter, const fs::path& dir,
                             const std::vector<reviv::test::MelodyNote>& tones, double seconds, int runs) {
    constexpr int Files = 8;
    const fs::path source = dir / "take.wav", in = dir / "batch-in", out = dir / "batch-out";
    if (!writeMelodyWave(source, tones, seconds, Waves[1])) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }
    fs::create_directories(in);
    std::vector<std::string> inputs;
    for (int k = 0; k < Files; ++k) {
        const fs::path link = in / ("take" + std::to_string(k + 1) + ".wav");
        fs::create_hard_link(source, link);
        inputs.push_back(link.string());
    }
    std::printf("Batch of %d files of %.1f minutes, %s, on %u cores:\n", Files, seconds / 60, Waves[1].name,
                std::thread::hardware_concurrency());
    std::vector<double> sequence, batch;
    for (int k = 0; k < runs; ++k) {
        double total = 0;
        for (const std::string& input : inputs) {
            const RunResult r = runConverter(converter, input, dir / "one.mid");
            if (!r.ok) {
                std::printf("  run %d: the converter failed\n", k + 1);
                return 1;
            }
            total += r.seconds;
        }
        std::error_code ec;
        fs::remove_all(out, ec);
        std::vector<std::string> args = inputs;
        args.insert(args.end(), {"--out-dir", out.string()});
        const RunResult b = runConverterWith(converter, args);
        if (!b.ok) {
            std::printf("  run %d: the batch failed\n", k + 1);
            return 1;
        }
        sequence.push_back(total);
        batch.push_back(b.seconds);
        std::printf("  run %d: one after another %.3f s, batch %.3f s (%.2f)\n", k + 1, total, b.seconds,
                    b.seconds / total);
    }
    const double ratio = median(batch) / median(sequence);
    std::printf("  median: one after another %.3f s, batch %.3f s: %.2f of the time (goal at most 0.55: %s)\n\n",
                median(sequence), median(batch), ratio, ratio <= 0.55 ? "met" : "not met");
    std::error_code ec;
    fs::remove_all(in, ec);
    fs::remove_all(out, ec);
    fs::remove(source, ec);
    fs::remove(dir / "one.mid", ec);
    return 0;
}

// Note events of the converted file (what the recorder held).
uint64_t countNoteEvents(const fs::path& file) {
    std::unique_ptr<reviv::SmfReader> reader;
    if (reviv::SmfReader::openFile(file.string(), reader) != reviv::SmfResult::ReadOk) return 0;
    reader->resetTracks();
    reviv::SmfEvent e;
    uint64_t count = 0;
    while (reader->nextEvent(reviv::SmfReader::NoLimit, e) == reviv::SmfResult::ReadOk) {
        const int kind = e.status & 0xF0;
        if (kind == 0x80 || kind == 0x90) ++count;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 10;
    int runs = 3;
    std::string converter = REVIV_CONVERT_EXE;
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        const bool hasValue = k + 1 < argc;
        if (option == "--low-latency") lowLatency = true;
        else if (option == "--minutes" && hasValue) minutes = std::atof(argv[++k]);
        else if (option == "--runs" && hasValue) runs = std::max(1, std::atoi(argv[++k]));
        else if (option == "--converter" && hasValue) converter = argv[++k];
        else if (option == "--preset" && hasValue) presetName = argv[++k];
        else {
            std::fprintf(stderr,
                         "usage: %s [--minutes N] [--runs N] [--converter PATH] [--preset NAME] [--low-latency]\n",
                         argv[0]);
            return 2;
        }
    }
    const double seconds = minutes * 60;

    char pattern[] = "/tmp/reviv-convert-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    const std::vector<reviv::test::MelodyNote> tones = reviv::test::randomMelody(seconds);
    std::printf("converter: %s%s%s%s\naudio: %.1f minutes, %zu tones, %d runs each\n\n", converter.c_str(),
                presetName.empty() ? "" : " --preset ", presetName.c_str(), lowLatency ? " --low-latency" : "",
                minutes, tones.size(), runs);

    int failures = 0;
    for (const WaveShape& format : Waves) {
        const fs::path wave = dir / (std::to_string(format.rate) + "-" + std::to_string(format.channels) + ".wav");
        const fs::path midi = dir / "out.mid";
        if (!writeMelodyWave(wave, tones, seconds, format)) {
            std::fprintf(stderr, "cannot write %s\n", wave.c_str());
            ++failures;
            continue;
        }
        std::printf("%s (%.1f MiB):\n", format.name, static_cast<double>(fs::file_size(wave)) / MiB);
        std::vector<double> times;
        long peakKiB = 0;
        for (int k = 0; k < runs; ++k) {
            const RunResult r = runConverter(converter, wave, midi);
            if (!r.ok) {
                std::printf("  run %d: the converter failed\n", k + 1);
                ++failures;
                continue;
            }
            times.push_back(r.seconds);
            peakKiB = std::max(peakKiB, r.maxRssKiB);
            std::printf("  run %d: %.3f s, %.0fx real time, peak memory %.2f MiB\n", k + 1, r.seconds,
                        seconds / r.seconds, static_cast<double>(r.maxRssKiB) / 1024);
        }
        if (!times.empty()) {
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            const uint64_t events = countNoteEvents(midi);
            const double budget = MemoryBaseBytes + static_cast<double>(events * sizeof(reviv::RecordedEvent));
            const double peakBytes = static_cast<double>(peakKiB) * 1024;
            // The low-latency decision's own goal is 1000x on any shape.
            const double target = lowLatency ? LowLatencyTarget : format.targetTimesRealTime;
            std::printf("  median %.3f s: %.0fx real time (target %.0fx: %s)\n", median, seconds / median, target,
                        seconds / median >= target ? "met" : "not met");
            std::printf("  peak memory %.2f MiB for %llu recorded events (budget 16 MiB + %zu bytes per event = "
                        "%.2f MiB: %s)\n\n",
                        peakBytes / MiB, static_cast<unsigned long long>(events), sizeof(reviv::RecordedEvent),
                        budget / MiB, peakBytes <= budget ? "met" : "not met");
        }
        std::error_code ec;
        fs::remove(wave, ec);
        fs::remove(midi, ec);
    }
    failures += compareFlacWithWave(converter, dir, tones, seconds, runs);
    failures += compareBatchWithSequence(converter, dir, tones, seconds, runs);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return failures == 0 ? 0 : 1;
}
