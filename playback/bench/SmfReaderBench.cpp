// Indexing, stream filling and seeking on a large document: 16 tracks of
// 20000 notes each, mostly in running status, with tempo changes and text events;
// and indexing documents of a million tempo changes or of 1815 tracks.
#include <benchmark/benchmark.h>

#include "SmfTestFiles.h"
#include "playback/SmfReader.h"

namespace reviv {
namespace {

using test::Bytes;

// The file is built once on first use and kept for the whole run, so the benchmarks share it and
// its construction falls outside every timed loop.
const Bytes& largeFile() {
    static const Bytes file = [] {
        std::vector<Bytes> tracks;
        for (uint8_t t = 0; t < 16; ++t) {
            Bytes track;
            auto add = [&track](const Bytes& b) { track.insert(track.end(), b.begin(), b.end()); };
            // This is a note-on for channel t; velocity 0 on every second event ends the note the
            // event before it began.
            const auto status = static_cast<uint8_t>(0x90 | t);
            for (uint32_t i = 0; i < 20000; ++i) {
                const auto key = static_cast<uint8_t>(40 + i % 40);
                const auto velocity = static_cast<uint8_t>(i % 2 ? 0 : 90);
                // Meta events end running status, so the status comes again after them.
                if (i % 500 == 0) {
                    if (t == 0) add(test::tempoEvent(0, 400000 + i));
                    add(test::event(0, {0xFF, 0x06, 0x04, 'b', 'a', 'r', '!'}));
                    // Deltas of 7 + t ticks give each track its own spacing, so the merge
                    // interleaves them unevenly.
                    add(test::event(7 + t, {status, key, velocity}));
                } else {
                    add(test::event(7 + t, {key, velocity}));
                }
            }
            add(test::endOfTrack());
            tracks.push_back(std::move(track));
        }
        return test::smfFile(1, 480, tracks);
    }();
    return file;
}

void BM_IndexDocument(benchmark::State& state) {
    const Bytes& file = largeFile();
    for (auto _ : state) {
        std::unique_ptr<SmfReader> reader;
        // Opening from memory is the indexing being timed. A refused document stops the benchmark,
        // and the return leaves the loop as the library requires.
        if (SmfReader::openMemory(file, reader) != SmfResult::ReadOk) {
            state.SkipWithError("document refused");
            return;
        }
        benchmark::DoNotOptimize(reader.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    // Items are the 16 × 20000 note events; the meta events are not counted.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 16 * 20000);
}
BENCHMARK(BM_IndexDocument)->Unit(benchmark::kMillisecond);

void BM_FillStreamBuffers(benchmark::State& state) {
    // The reader is opened once outside the timed loop; each iteration only rewinds and fills.
    std::unique_ptr<SmfReader> reader;
    if (SmfReader::openMemory(largeFile(), reader) != SmfResult::ReadOk) {
        state.SkipWithError("document refused");
        return;
    }
    test::TestBuffer buffer(1024);
    int64_t records = 0;
    for (auto _ : state) {
        reader->resetTracks();
        // The 1024-byte buffer is filled again until the reader reports anything other than
        // ReadOk, and the records from each fill are counted.
        while (reader->fillStreamBuffer(buffer.buffer, 0xFFFFFFFF) == SmfResult::ReadOk) {
            records += buffer.buffer.bytesRecorded / StreamRecordSize;
        }
    }
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_FillStreamBuffers)->Unit(benchmark::kMillisecond);

void BM_SeekToTheEnd(benchmark::State& state) {
    std::unique_ptr<SmfReader> reader;
    if (SmfReader::openMemory(largeFile(), reader) != SmfResult::ReadOk) {
        state.SkipWithError("document refused");
        return;
    }
    // The buffer is 32768 bytes, the same size as MidiStreamPlayer::MaxSeekBufferSize.
    test::TestBuffer buffer(32768);
    for (auto _ : state) benchmark::DoNotOptimize(reader->writeSeekState(reader->lengthTicks(), buffer.buffer));
}
BENCHMARK(BM_SeekToTheEnd)->Unit(benchmark::kMillisecond);

// Indexing time per tempo change stays flat as the map grows.
void BM_IndexManyTempoChanges(benchmark::State& state) {
    const auto changes = static_cast<uint32_t>(state.range(0));
    Bytes track;
    // The reserve allows 7 bytes for each tempo event and 4 for the end of track.
    track.reserve(changes * 7 + 4);
    for (uint32_t i = 0; i < changes; ++i) {
        // Tempos cycle through 1000 values, so neighbouring events never repeat a value, and each
        // event comes 1 tick after the previous one.
        const Bytes e = test::tempoEvent(1, 400000 + i % 1000);
        track.insert(track.end(), e.begin(), e.end());
    }
    const Bytes end = test::endOfTrack();
    track.insert(track.end(), end.begin(), end.end());
    const Bytes file = test::smfFile(0, 480, {track});
    for (auto _ : state) {
        std::unique_ptr<SmfReader> reader;
        if (SmfReader::openMemory(file, reader) != SmfResult::ReadOk) {
            state.SkipWithError("document refused");
            return;
        }
        benchmark::DoNotOptimize(reader->tempoCount());
    }
    // With SetComplexityN and oN, the library fits the timings against the number of changes.
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * changes);
}
BENCHMARK(BM_IndexManyTempoChanges)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Merging time per event grows with the logarithm of the track count, not
// with the count: up to the most tracks a reader holds, 2000 notes each.
void BM_IndexManyTracks(benchmark::State& state) {
    const auto trackCount = static_cast<uint32_t>(state.range(0));
    constexpr uint32_t EventsPerTrack = 2000;
    std::vector<Bytes> tracks;
    for (uint32_t t = 0; t < trackCount; ++t) {
        Bytes track;
        // The channel wraps at 16 because a status byte can name only 16 channels.
        const auto status = static_cast<uint8_t>(0x90 | (t % 16));
        for (uint32_t i = 0; i < EventsPerTrack; ++i) {
            // Only the first event carries a status, with a start delta of t % 7. The rest use
            // running status with deltas of 1 to 5 shifted by t, so the tracks are offset from one
            // another.
            const Bytes e = i == 0 ? test::event(t % 7, {status, 60, 90})
                                   : test::event(1 + (i + t) % 5, {static_cast<uint8_t>(40 + i % 40), 90});
            track.insert(track.end(), e.begin(), e.end());
        }
        const Bytes end = test::endOfTrack();
        track.insert(track.end(), end.begin(), end.end());
        tracks.push_back(std::move(track));
    }
    const Bytes file = test::smfFile(1, 480, tracks);
    for (auto _ : state) {
        std::unique_ptr<SmfReader> reader;
        if (SmfReader::openMemory(file, reader) != SmfResult::ReadOk) {
            state.SkipWithError("document refused");
            return;
        }
        benchmark::DoNotOptimize(reader->lengthTicks());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * trackCount * EventsPerTrack);
}
// The largest argument is the reader's own track limit.
BENCHMARK(BM_IndexManyTracks)->Arg(16)->Arg(256)->Arg(SmfReader::MaxTracks)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
}  // namespace reviv

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
