// How late a timed MIDI stream sends its events: plays a few thousand events
// (single notes and three-note chords, several buffers queued ahead) and
// prints the distribution of lateness against the ideal schedule.
//
// With --synth the events go on to the built-in synthesizer (it needs a
// sound server), while another thread sends a program change on the stream
// every 100 ms, as the window does when the instrument changes during playback.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "StreamBufferBuilder.h"
#include "TimestampingPort.h"
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/FluidSynthOutput.h"
#include "platform/StreamTiming.h"
#include "platform/SystemMidiOut.h"
#include "platform/TimedMidiStreamSystem.h"

using namespace reviv;
using Clock = std::chrono::steady_clock;

namespace {

// Counts the buffers the stream reports finished; the notification thread bumps the count under
// the lock and main waits on the condition variable until it reaches the number of buffers queued.
struct Done {
    std::mutex lock;
    std::condition_variable cv;
    int count = 0;
    static void callback(StreamBuffer*, void* instance) {
        auto* self = static_cast<Done*>(instance);
        {
            std::lock_guard lk(self->lock);
            ++self->count;
        }
        self->cv.notify_all();
    }
};

// Nearest rank on a sorted, non-empty vector: with 2100 values and p = 0.99, the index is 0.99 *
// 2099 + 0.5 = 2078.51, truncated to 2078.
double percentile(const std::vector<double>& sorted, double p) {
    const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * (sorted.size() - 1) + 0.5));
    return sorted[i];
}

}  // namespace

int main(int argc, char** argv) {
    const bool synth = argc > 1 && std::strcmp(argv[1], "--synth") == 0;
    constexpr uint32_t Division = 480;
    // Every fifth step carries a three-note chord, so 1500 steps give 300 * 3 + 1200 = 2100
    // note-ons.
    constexpr int Steps = 1500;         // one step every 4 ticks (about 4.2 ms)
    constexpr int PerBuffer = 80;       // records per buffer
    std::unique_ptr<SystemMidiOut> synthesizer;
    TimestampingOutSystem outs;
    if (synth) {
        synthesizer = std::make_unique<SystemMidiOut>();
        const auto loadStart = Clock::now();
        if (!synthesizer->synthesizer().waitUntilLoaded(std::chrono::seconds(60)) ||
            synthesizer->synthesizer().status() != FluidSynthOutput::Status::Ready) {
            std::fprintf(stderr, "the synthesizer did not load\n");
            return 1;
        }
        std::printf("sound font %s loaded in %.2f s\n", synthesizer->synthesizer().soundFont().c_str(),
                    std::chrono::duration<double>(Clock::now() - loadStart).count());
        outs.inner = synthesizer.get();
    }
    Done done;  // outlives the system's notification thread
    TimedMidiStreamSystem system(outs);
    std::unique_ptr<MidiStream> stream;
    if (system.open(-1, &Done::callback, &done, stream) != MidiOutResult::Ok ||
        stream->setTimeDivision(Division) != StreamResult::Ok) {
        std::fprintf(stderr, "cannot open the stream\n");
        return 1;
    }

    // Event ticks in send order, and the buffers that carry them.
    std::vector<uint64_t> ticks;
    std::vector<std::unique_ptr<StreamBufferBuilder>> buffers;
    uint64_t tick = 0;
    // Ticks since the previous record: a step's first note carries 4, its chord members 0, so all
    // three share a tick.
    uint32_t delta = 0;
    for (int step = 0; step < Steps; ++step) {
        const int notes = step % 5 == 0 ? 3 : 1;
        for (int n = 0; n < notes; ++n) {
            // A new buffer once the current one holds PerBuffer records: 2100 events fill 27
            // buffers, the last partly.
            if (buffers.empty() || buffers.back()->buffer.bytesRecorded / StreamRecordSize >= PerBuffer)
                buffers.push_back(std::make_unique<StreamBufferBuilder>(PerBuffer * StreamRecordSize));
            const uint32_t key = 48 + static_cast<uint32_t>((step * 7 + n * 4) % 36);
            // A note-on packed as status 0x90 in the low byte, the key in the second byte and
            // velocity 0x40 in the third.
            buffers.back()->shortMsg(delta, 0x400090 | key << 8);
            ticks.push_back(tick);
            delta = 0;
        }
        delta = 4;
        tick += 4;
    }
    // All buffers are prepared and queued before restart, so playback runs with every buffer
    // already ahead of it.
    for (auto& b : buffers) {
        stream->prepare(b->buffer);
        stream->out(b->buffer);
    }
    // The clock starts before restart, so the time restart itself takes counts as lateness.
    const Clock::time_point start = Clock::now();
    stream->restart();
    std::atomic<bool> finished{false};
    std::thread programs;
    if (synth) {
        programs = std::thread([&] {
            for (uint32_t program = 0; !finished; program = (program + 1) % 128) {
                // A program change with the program number in the second byte, cycling through 0
                // to 127.
                stream->sendShort(0xC0u | program << 8);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    {
        std::unique_lock lk(done.lock);
        done.cv.wait(lk, [&] { return done.count == static_cast<int>(buffers.size()); });
    }
    // The program thread uses the stream, so it is stopped and joined before the stream is
    // destroyed.
    finished = true;
    if (programs.joinable()) programs.join();
    stream.reset();

    const double nsPerTick = nanosecondsPerTick(Division, DefaultStreamTempo);
    const auto sent = outs.log->snapshot();
    std::vector<double> lateMs;
    size_t i = 0;
    for (const SentMessage& m : sent) {
        // Only note-ons are matched, the i-th one sent against the i-th scheduled tick; the
        // program changes and anything else the log holds are skipped.
        if (m.kind != SentMessage::Short || (m.word & 0xF0) != 0x90 || i >= ticks.size()) continue;
        const double ideal = static_cast<double>(ticks[i++]) * nsPerTick;
        const double actual = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(m.at - start).count());
        lateMs.push_back((actual - ideal) / 1e6);
    }
    // A lost or extra note-on would shift every later match, so the run fails rather than print
    // skewed figures.
    if (lateMs.size() != ticks.size()) {
        std::fprintf(stderr, "expected %zu events, saw %zu\n", ticks.size(), lateMs.size());
        return 1;
    }
    std::sort(lateMs.begin(), lateMs.end());
    const double median = percentile(lateMs, 0.5), p99 = percentile(lateMs, 0.99);
    std::printf("events %zu over %.1f s\n", lateMs.size(), static_cast<double>(tick) * nsPerTick / 1e9);
    std::printf("lateness ms: min %.3f  median %.3f  p90 %.3f  p99 %.3f  max %.3f\n", lateMs.front(), median,
                percentile(lateMs, 0.9), p99, lateMs.back());
    std::printf("target median < 1 ms: %s; p99 < 2 ms: %s; max < 5 ms: %s\n", median < 1.0 ? "met" : "MISSED",
                p99 < 2.0 ? "met" : "MISSED", lateMs.back() < 5.0 ? "met" : "MISSED");
    return 0;
}
