/*
 * Tests WaveInQueue, which places incoming capture bytes into queued buffers and returns each
 * buffer through a WaveInCallback when it is full or on returnAll. It also tests the check that
 * accepts capture formats. A Recorder callback gathers the returned bytes in order and can queue
 * each buffer again, and a Pool supplies three prepared 10-byte buffers. The tests drive the queue
 * with write and returnAll and compare what came back with what went in.
 */
#include "platform/WaveInQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace reviv {
namespace {

// Collects what comes back; optionally queues each buffer again.
struct Recorder : WaveInCallback {
    WaveInQueue* queue = nullptr;
    bool requeue = false;
    std::vector<uint8_t> bytes;
    std::vector<WaveInBuffer*> order;

    // Every returned buffer must be marked done and no longer queued; only its first bytesRecorded
    // bytes count, so a partly filled buffer adds just what it holds.
    void bufferDone(WaveInDevice*, WaveInBuffer* buffer) override {
        EXPECT_TRUE(buffer->flags & WaveBufferDone);
        EXPECT_FALSE(buffer->flags & WaveBufferInQueue);
        bytes.insert(bytes.end(), buffer->data, buffer->data + buffer->bytesRecorded);
        order.push_back(buffer);
        // Queueing again from inside the callback puts the buffer at the back, which makes the
        // three buffers cycle in the order 0, 1, 2, 0 and so on.
        if (requeue) {
            EXPECT_EQ(queue->add(*buffer), WaveInResult::Ok);
        }
    }
    void deviceLost(WaveInDevice*) override {}
};

struct Pool {
    static constexpr uint32_t Length = 10;
    std::array<std::array<uint8_t, Length>, 3> memory{};
    std::array<WaveInBuffer, 3> buffers{};

    // add accepts a buffer only after prepare, so each buffer is prepared first; all three end up
    // queued in index order.
    void queueAll(WaveInQueue& queue) {
        for (size_t i = 0; i < buffers.size(); ++i) {
            buffers[i].data = memory[i].data();
            buffers[i].bufferLength = Length;
            ASSERT_EQ(queue.prepare(buffers[i]), WaveInResult::Ok);
            ASSERT_EQ(queue.add(buffers[i]), WaveInResult::Ok);
        }
    }
};

// Whatever the size of the pieces the stream arrives in, the buffers come back
// in queue order holding the stream's bytes exactly once.
TEST(WaveInQueue, PiecesOfAnySizeFillBuffersInOrder) {
    // The pieces are smaller than, equal to and larger than one buffer, and one is larger than the
    // 30 bytes the whole pool holds, so a single write may have to return several buffers.
    for (size_t piece : {1u, 3u, 7u, 10u, 13u, 64u}) {
        SCOPED_TRACE(piece);
        WaveInQueue queue;
        Recorder recorder;
        recorder.queue = &queue;
        recorder.requeue = true;
        Pool pool;
        pool.queueAll(queue);
        // The bytes are valued 1 to 95, so a repeated or dropped byte shows in the comparison; 95
        // = 9 × 10 + 5.
        std::vector<uint8_t> stream(95);
        std::iota(stream.begin(), stream.end(), uint8_t{1});
        // write returns the count of bytes it could not place; with every buffer queued again,
        // none are lost.
        for (size_t at = 0; at < stream.size(); at += piece)
            EXPECT_EQ(queue.write(stream.data() + at, std::min(piece, stream.size() - at), nullptr, &recorder), 0u);
        // 9 full buffers came back; the 10th holds the last 5 bytes.
        ASSERT_EQ(recorder.order.size(), 9u);
        for (size_t i = 0; i < recorder.order.size(); ++i) EXPECT_EQ(recorder.order[i], &pool.buffers[i % 3]);
        recorder.requeue = false;
        // With requeue off, returnAll gives back the last, partly filled buffer with its 5 bytes
        // and leaves nothing queued.
        queue.returnAll(nullptr, &recorder);
        EXPECT_EQ(recorder.bytes, stream);
        EXPECT_EQ(queue.queued(), 0u);
    }
}

TEST(WaveInQueue, BytesWithoutAQueuedBufferAreLostAndHolesAreSilence) {
    WaveInQueue queue;
    Recorder recorder;
    Pool pool;
    pool.queueAll(queue);
    const std::vector<uint8_t> noise(25, 0xAB);
    // Without requeue the pool holds 30 bytes: these 25 fill two buffers, which come back, and 5
    // bytes of the third.
    EXPECT_EQ(queue.write(noise.data(), 25, nullptr, &recorder), 0u);
    // Null data writes silence: 5 zero bytes complete the third buffer, and the 3 left over have
    // no buffer, so write reports them.
    EXPECT_EQ(queue.write(nullptr, 8, nullptr, &recorder), 3u);  // 5 fit, 3 lost
    ASSERT_EQ(recorder.bytes.size(), 30u);
    EXPECT_EQ(std::count(recorder.bytes.begin(), recorder.bytes.begin() + 25, 0xAB), 25);
    EXPECT_EQ(std::count(recorder.bytes.begin() + 25, recorder.bytes.end(), 0), 5);
}

TEST(WaveInQueue, BufferLifecycleErrors) {
    WaveInQueue queue;
    std::array<uint8_t, 4> memory{};
    WaveInBuffer buffer;
    EXPECT_EQ(queue.prepare(buffer), WaveInResult::BadParameter) << "no memory attached";
    buffer.data = memory.data();
    buffer.bufferLength = 4;
    // This checks the order the queue enforces: prepare needs attached memory, add needs a
    // prepared buffer, and a queued buffer can be neither added again nor unprepared until
    // returnAll gives it back.
    EXPECT_EQ(queue.add(buffer), WaveInResult::BufferNotPrepared);
    ASSERT_EQ(queue.prepare(buffer), WaveInResult::Ok);
    ASSERT_EQ(queue.add(buffer), WaveInResult::Ok);
    EXPECT_EQ(queue.add(buffer), WaveInResult::BuffersQueued) << "a buffer is queued once";
    EXPECT_EQ(queue.unprepare(buffer), WaveInResult::BuffersQueued);
    EXPECT_EQ(queue.queued(), 1u);
    Recorder recorder;
    queue.returnAll(nullptr, &recorder);
    EXPECT_EQ(queue.unprepare(buffer), WaveInResult::Ok);
    EXPECT_FALSE(buffer.flags & WaveBufferPrepared);
}

// A callback that queues each returned buffer again must not keep a reset
// going: only the buffers queued when it began come back.
TEST(WaveInQueue, ReturnAllEndsEvenWhenBuffersAreQueuedAgain) {
    WaveInQueue queue;
    Recorder recorder;
    recorder.queue = &queue;
    recorder.requeue = true;
    Pool pool;
    pool.queueAll(queue);
    // returnAll takes only the three buffers queued when it started; the buffers the callback
    // queues again stay queued afterwards.
    queue.returnAll(nullptr, &recorder);
    EXPECT_EQ(recorder.order.size(), 3u);
    EXPECT_EQ(queue.queued(), 3u);
}

TEST(CaptureFormatCheck, AcceptsConsistentIntegerPcmOnly) {
    struct Case {
        CaptureFormat format;
        bool ok;
    };
    // Each row is consistent except where its comment names the broken field. The accepted rows
    // follow block align = channels × bytes per sample and byte rate = rate × block align; for
    // example, 11025 Hz mono 16-bit gives 2 and 22050. The 24-bit row is consistent yet refused.
    const Case cases[] = {
        {{1, 1, 11025, 22050, 2, 16, 0}, true},
        {{1, 2, 44100, 88200, 2, 8, 0}, true},
        {{3, 1, 11025, 44100, 4, 32, 0}, false},  // float
        {{1, 3, 11025, 66150, 6, 16, 0}, false},  // three channels
        {{1, 1, 11025, 22050, 1, 16, 0}, false},  // block align
        {{1, 1, 11025, 11025, 2, 16, 0}, false},  // byte rate
        {{1, 1, 11025, 33075, 3, 24, 0}, false},  // 24-bit
    };
    // Streaming bitsPerSample into a failure tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(isSupportedCaptureFormat(c.format), c.ok) << c.format.bitsPerSample;
}

}  // namespace
}  // namespace reviv
