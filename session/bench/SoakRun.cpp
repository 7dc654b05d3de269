// A soak of the device side: for the given minutes the whole session runs on
// in-process devices with its real threads (the timed stream's scheduler and
// completion threads, the conversion worker) while a capture thread feeds a
// melody without pause and the main thread plays the window: files played,
// looped, moved, paused and stopped; recordings over live input started,
// finished and saved; settings changed; WAV files converted. It prints the
// resident memory as it goes and fails on any message to the user, any
// operation that fails, or memory that keeps growing.
//
// Usage: reviv_session_soak [--minutes N]   (default 10)
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "WiredRig.h"
#include "testsupport/Melody.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A two-track file: tempo changes in the first, notes in the second.
std::vector<uint8_t> songFile() {
    test::TrackBuilder tempo;
    tempo.tempo(0, 400000).tempo(96 * 8, 300000).tempo(96 * 16, 500000);
    test::TrackBuilder notes;
    notes.event(0, {0xC0, 0});
    for (int i = 0; i < 48; ++i) {
        const auto key = static_cast<uint8_t>(48 + (i * 7) % 24);
        notes.event(i == 0 ? 0 : 24, {0x90, key, 0x50});
        notes.event(24, {0x80, key, 0x00});
    }
    return test::smfFile(1, 96, {tempo.end(), notes.end()});
}

}  // namespace
}  // namespace reviv

int main(int argc, char** argv) {
    using namespace reviv;
    double minutes = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atof(argv[i + 1]);

    test::WiredRig rig(SettingsModel{});
    const std::filesystem::path folder = rig.profilePath().parent_path();
    const std::string wave = (folder / "take.wav").string();
    const std::vector<test::MelodyNote> melody = test::randomMelody(8.0);
    if (!test::writeWave(wave, test::renderMelody(melody, 8000, 22050, 12000), 22050)) return 1;
    const std::vector<int16_t> pcm = test::renderMelody(melody, 8000, 11025, 12000);
    const std::vector<float> live(pcm.begin(), pcm.end());
    const std::vector<uint8_t> song = songFile();

    // The capture thread: the melody over and over, a little faster than real time.
    std::atomic<bool> feeding{true}, quit{false};
    std::atomic<uint64_t> fed{0};
    std::thread capture([&] {
        size_t at = 0;
        while (!quit) {
            if (!feeding) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            const size_t n = std::min<size_t>(110, live.size() - at);
            rig.detector.processSamples(live.data() + at, n);
            fed += n;
            at = (at + n) % live.size();
            std::this_thread::sleep_for(5ms);
        }
    });

    int failures = 0;
    const auto check = [&](bool ok, const char* what) {
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "failed: %s\n", what);
        }
    };
    std::mt19937 random(7);
    const auto end = Clock::now() + std::chrono::duration<double, std::ratio<60>>(minutes);
    const long startKb = residentKb();
    long settledKb = 0;
    auto nextReport = Clock::now();
    int rounds = 0, conversions = 0, saves = 0, takes = 0;
    while (Clock::now() < end) {
        ++rounds;
        // Play a file, move about in it, loop it, stop it.
        rig.player.unloadFile();
        check(rig.player.loadMemory(song) == PlayerResult::Ok, "load");
        rig.player.setLoop(rounds % 2 == 0);
        check(rig.play() == PlayerResult::Ok, "play");
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 200));
            rig.player.requestSeek(static_cast<uint32_t>(random() % rig.player.lengthTicks()));
            if (i == 2 && rig.player.state() == PlayerState::Playing) rig.player.pause();
            if (i == 3 && rig.player.state() == PlayerState::Paused) rig.player.resume();
        }
        check(rig.stop() == PlayerResult::Ok, "stop");

        // Record over the live input, with a change of instrument and transpose on the way.
        check(rig.startRecording(), "start recording");
        rig.output.onInstrumentChanged(static_cast<int>(random() % 128));
        rig.output.onTransposeChanged(static_cast<int>(random() % 5) - 2);
        std::this_thread::sleep_for(300ms);
        const RecordingResult recorded = rig.finishRecording();
        // A short take may hold no whole note; anything but that or a new track is a fault.
        check(recorded.outcome == RecordOutcome::TrackAdded || recorded.outcome == RecordOutcome::NothingRecorded,
              "finish recording");
        if (recorded.outcome == RecordOutcome::TrackAdded) ++takes;
        if (rig.player.state() != PlayerState::Closed && rig.player.imageSize() > 0) {
            check(rig.session.saveDocument((folder / "soak.mid").string()).ok, "save");
            ++saves;
        }

        // Every few rounds a conversion, with capture paused as the window does it.
        if (rounds % 4 == 0) {
            feeding = false;
            std::this_thread::sleep_for(20ms);
            check(rig.session.convert(wave), "start conversion");
            while (rig.session.converting()) std::this_thread::sleep_for(5ms);
            ++conversions;
            feeding = true;
        }
        rig.outs.clearEvents();  // the fake port keeps everything it was sent

        if (Clock::now() >= nextReport) {
            const long kb = residentKb();
            if (settledKb == 0 && rounds > 5) settledKb = kb;
            std::printf("%.1f min: rounds %d, takes %d, conversions %d, saves %d, fed %.0f s of audio, resident %ld kB\n",
                        minutes - std::chrono::duration<double, std::ratio<60>>(end - Clock::now()).count(), rounds,
                        takes, conversions, saves, static_cast<double>(fed) / 11025, kb);
            std::fflush(stdout);
            nextReport = Clock::now() + 30s;
        }
    }
    quit = true;
    capture.join();
    const long endKb = residentKb();
    const auto errors = rig.host.errors();
    for (const std::string& e : errors) std::fprintf(stderr, "message: %s\n", e.c_str());
    std::printf("resident kB: at start %ld, settled %ld, at end %ld\n", startKb, settledKb, endKb);
    const bool growing = settledKb > 0 && endKb > settledKb + 8 * 1024;
    if (growing) std::fprintf(stderr, "memory grew by %ld kB after settling\n", endKb - settledKb);
    const bool ok = failures == 0 && errors.empty() && !growing;
    std::printf("soak %s: %d rounds, %d failures, %zu messages\n", ok ? "passed" : "FAILED", rounds, failures,
                errors.size());
    return ok ? 0 : 1;
}
