// How long finishing a recording takes (flush, sort, velocities, track bytes)
// for recordings of realistic shape: a sung melody, where no two events share
// time and kind, and a played chord sequence, where the notes of a chord start
// and end together and the sort must keep its own order among them.
#include <benchmark/benchmark.h>

#include <array>
#include <mutex>
#include <new>
#include <random>

#include "engine/NoteFilter.h"
#include "engine/RecordLink.h"
#include "midi/MidiRecorder.h"
#include "midi/NoteWords.h"

namespace reviv {
namespace {

// A document that takes any track: 5 ms per tick, as the template has.
class BenchDocument : public MidiDocument {
public:
    DocumentState state() const override { return DocumentState::Loaded; }
    bool loop() const override { return false; }
    void setLoop(bool) override {}
    uint32_t lengthTicks() const override { return 0; }
    bool loadMemory(const uint8_t*, uint32_t) override { return true; }
    bool addTrack(const uint8_t*, uint32_t size) override {
        lastTrackSize = size;
        return true;
    }
    uint32_t ticksToMs(uint32_t ticks) const override { return ticks * 5; }
    uint32_t msToTicksUnlimited(uint32_t ms) const override { return (ms + 2) / 5; }
    const uint8_t* image() const override { return nullptr; }
    uint32_t imageSize() const override { return 0; }
    uint32_t lastTrackSize = 0;
};

struct Setup {
    RecordLink link;
    NoteWords words;
    const OutputControls controls;
    std::mutex mutex;
    BenchDocument document;
    MidiRecorder recorder{link, controls, mutex, document};

    Setup() { words.build(0, 0, 100); }

    // `count` notes, `voices` at a time, each 0.2 s long with 0.05 s between,
    // drawn from two octaves as a singer or a player would.
    void record(int64_t count, int voices) {
        std::mt19937 random(7);
        if (!recorder.startRecording(TransportPosition{true, 0, 1000, false})) throw std::bad_alloc();
        std::lock_guard<std::mutex> guard(mutex);
        link.recording = 1;
        for (int64_t n = 0; n < count; n += voices) {
            int chord[8];
            for (int v = 0; v < voices; ++v) {
                chord[v] = 30 + static_cast<int>(random() % 24);
                for (int w = 0; w < v; ++w) {
                    if (chord[w] == chord[v]) chord[v] = (chord[v] + 1 - 30) % 24 + 30;
                }
                const NoteEvent started{.note = chord[v], .level = static_cast<float>(1 + random() % 1000)};
                recorder.noteStarted(started, words[chord[v]]);
            }
            link.recordClock += 2205;
            for (int v = 0; v < voices; ++v) recorder.noteEnded(NoteEvent{.note = chord[v]}, words[chord[v]]);
            link.recordClock += 551;
        }
        link.recording = 0;
    }
};

void finishRecording(benchmark::State& state, int voices) {
    Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        setup.record(state.range(0), voices);
        state.ResumeTiming();
        benchmark::DoNotOptimize(setup.recorder.finishRecording(TransportPosition{true, 0, 1000, false}));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["trackBytes"] = setup.document.lastTrackSize;
}

void BM_FinishMelody(benchmark::State& state) { finishRecording(state, 1); }
void BM_FinishChords(benchmark::State& state) { finishRecording(state, 3); }

BENCHMARK(BM_FinishMelody)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinishChords)->Arg(999)->Arg(9999)->Arg(30000)->Unit(benchmark::kMillisecond);

// The detector's side: one note start and end as the note decision calls them.
void BM_NoteStartAndEnd(benchmark::State& state) {
    Setup setup;
    if (!setup.recorder.startRecording(TransportPosition{true, 0, 1000, false})) {
        state.SkipWithError("no room for a recording");
        return;
    }
    std::lock_guard<std::mutex> guard(setup.mutex);
    setup.link.recording = 1;
    int note = 30;
    for (auto _ : state) {
        setup.recorder.noteStarted(NoteEvent{.note = note}, setup.words[note]);
        setup.link.recordClock += 2205;
        setup.recorder.noteEnded(NoteEvent{.note = note}, setup.words[note]);
        setup.link.recordClock += 551;
        note = note == 60 ? 30 : note + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NoteStartAndEnd);

}  // namespace
}  // namespace reviv

BENCHMARK_MAIN();
