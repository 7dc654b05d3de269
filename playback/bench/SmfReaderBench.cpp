// Indexing, stream filling and seeking on a large document: 16 tracks of
// 20000 notes each with running status, tempo changes and text events.
#include <benchmark/benchmark.h>

#include "SmfTestFiles.h"
#include "playback/SmfReader.h"

namespace reviv {
namespace {

using test::Bytes;

const Bytes& largeFile() {
    static const Bytes file = [] {
        std::vector<Bytes> tracks;
        for (uint8_t t = 0; t < 16; ++t) {
            Bytes track;
            auto add = [&track](const Bytes& b) { track.insert(track.end(), b.begin(), b.end()); };
            add(test::event(0, {static_cast<uint8_t>(0x90 | t), 60, 100}));
            for (uint32_t i = 0; i < 20000; ++i) {
                add(test::event(7 + t, {static_cast<uint8_t>(40 + i % 40), static_cast<uint8_t>(i % 2 ? 0 : 90)}));
                if (t == 0 && i % 500 == 0) add(test::tempoEvent(0, 400000 + i));
                if (i % 1000 == 0) add(test::event(0, {0xFF, 0x06, 0x04, 'b', 'a', 'r', '!'}));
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
        benchmark::DoNotOptimize(SmfReader::openMemory(file, reader));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 16 * 20001);
}
BENCHMARK(BM_IndexDocument)->Unit(benchmark::kMillisecond);

void BM_FillStreamBuffers(benchmark::State& state) {
    std::unique_ptr<SmfReader> reader;
    SmfReader::openMemory(largeFile(), reader);
    test::TestBuffer buffer(1024);
    int64_t records = 0;
    for (auto _ : state) {
        reader->resetTracks();
        while (reader->fillStreamBuffer(buffer.buffer, 0xFFFFFFFF) == SmfResult::ReadOk) {
            records += buffer.buffer.bytesRecorded / StreamRecordSize;
        }
    }
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_FillStreamBuffers)->Unit(benchmark::kMillisecond);

void BM_SeekToTheEnd(benchmark::State& state) {
    std::unique_ptr<SmfReader> reader;
    SmfReader::openMemory(largeFile(), reader);
    test::TestBuffer buffer(32768);
    for (auto _ : state) benchmark::DoNotOptimize(reader->writeSeekState(reader->lengthTicks(), buffer.buffer));
}
BENCHMARK(BM_SeekToTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace reviv

BENCHMARK_MAIN();
