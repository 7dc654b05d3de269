/*
 * Drives TimedMidiStreamSystem over a TimestampingOutSystem, whose log records every message the
 * stream plays, and collects returned buffers through DoneLog's callback. Each fixture test opens
 * device -1 at 96 ticks per quarter note. Buffers built by StreamBufferBuilder are queued with
 * prepare then out, and restart starts playback because the stream opens paused. The tests cover
 * order, tempo changes, the tick clock under pause and stop, buffer return on stop, reset and
 * close, and system-exclusive joining.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "StreamBufferBuilder.h"
#include "TimestampingPort.h"
#include "platform/TimedMidiStreamSystem.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;

// Buffers handed back through the done callback, with the thread that did it.
struct DoneLog {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<StreamBuffer*> buffers;
    std::vector<uint32_t> flags;
    std::vector<std::thread::id> threads;
    // Swapping this out under the lock hands the pointer to exactly one callback, so the stream is
    // closed at most once.
    std::unique_ptr<MidiStream>* closeOnFirst = nullptr;  // the callback closes this stream

    static void callback(StreamBuffer* buffer, void* instance) {
        auto* self = static_cast<DoneLog*>(instance);
        std::unique_ptr<MidiStream>* toClose = nullptr;
        {
            std::lock_guard lk(self->lock);
            self->buffers.push_back(buffer);
            self->flags.push_back(buffer->flags);
            self->threads.push_back(std::this_thread::get_id());
            std::swap(toClose, self->closeOnFirst);
        }
        // The close happens after the lock is released, on the callback's own thread, which is the
        // case CallbackMayCloseItsOwnStream exercises.
        if (toClose != nullptr) toClose->reset();
        self->arrived.notify_all();
    }
    bool waitFor(size_t count) {
        std::unique_lock lk(lock);
        // Returns false if fewer than count buffers have come back within ten seconds.
        return arrived.wait_for(lk, 10s, [&] { return buffers.size() >= count; });
    }
    size_t count() {
        std::lock_guard lk(lock);
        return buffers.size();
    }
};

// Keeps only short-message words, dropping long messages and resets, so tests can compare the note
// traffic alone.
std::vector<uint32_t> shortWords(const std::vector<SentMessage>& sent) {
    std::vector<uint32_t> words;
    for (const SentMessage& m : sent)
        if (m.kind == SentMessage::Short) words.push_back(m.word);
    return words;
}

class TimedMidiStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(system.open(-1, &DoneLog::callback, &done, stream), MidiOutResult::Ok);
        ASSERT_EQ(stream->setTimeDivision(96), StreamResult::Ok);
    }
    void queue(StreamBufferBuilder& b) {
        ASSERT_EQ(stream->prepare(b.buffer), StreamResult::Ok);
        ASSERT_EQ(stream->out(b.buffer), StreamResult::Ok);
    }
    uint32_t position() {
        // Starts at all ones so that a failed position call is not mistaken for tick 0.
        uint32_t ticks = 0xFFFFFFFF;
        EXPECT_EQ(stream->position(ticks), StreamResult::Ok);
        return ticks;
    }
    // Waits until the clock shows more than `ticks`.
    bool clockPasses(uint32_t ticks) {
        for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
            // The comparison is strictly greater, so this returns true only once the clock has
            // moved beyond ticks.
            if (position() > ticks) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    TimestampingOutSystem outs;
    DoneLog done;  // outlives the system's notification thread
    // Members are destroyed in reverse order, so the system goes before done and outs, which it
    // refers to.
    TimedMidiStreamSystem system{outs};
    std::unique_ptr<MidiStream> stream;
};

TEST(TimedMidiStreamOpen, PassesTheOutputsFailureThrough) {
    TimestampingOutSystem outs;
    DoneLog done;
    TimedMidiStreamSystem system(outs);
    std::unique_ptr<MidiStream> stream;
    // A null callback is refused with BadParameter.
    EXPECT_EQ(system.open(0, nullptr, &done, stream), MidiOutResult::BadParameter);
    outs.failWith = MidiOutResult::NoSuchDevice;
    // failWith makes the wrapped output's open fail; the stream passes that code through and
    // leaves stream null.
    EXPECT_EQ(system.open(5, &DoneLog::callback, &done, stream), MidiOutResult::NoSuchDevice);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(TimedMidiStreamTest, RefusesMisusedBuffersAndValues) {
    StreamBufferBuilder a, b;
    a.shortMsg(0, 0x403C90);
    StreamBuffer empty;
    // A default-constructed buffer is refused by prepare.
    EXPECT_EQ(stream->prepare(empty), StreamResult::BadParameter);
    EXPECT_EQ(stream->out(a.buffer), StreamResult::BufferNotPrepared);
    queue(a);
    EXPECT_EQ(stream->out(a.buffer), StreamResult::BufferQueued);
    EXPECT_EQ(stream->unprepare(a.buffer), StreamResult::BufferQueued);
    ASSERT_EQ(stream->prepare(b.buffer), StreamResult::Ok);
    b.buffer.bytesRecorded = b.buffer.capacity + 4;
    EXPECT_EQ(stream->out(b.buffer), StreamResult::BadParameter);
    // 0 and 0xE700 give no tick length (no ticks, or zero ticks per frame), and 0x10000 does not
    // fit in 16 bits.
    for (uint32_t division : {0u, 0xE700u, 0x10000u})
        EXPECT_EQ(stream->setTimeDivision(division), StreamResult::BadParameter);
    EXPECT_EQ(stream->sendShort(0), StreamResult::BadParameter);
    // Neither word carries a status byte in its low byte, so neither is a short message.
    EXPECT_EQ(stream->sendShort(0x3C), StreamResult::BadParameter);
    EXPECT_TRUE(outs.log->snapshot().empty());  // paused: nothing played
    stream.reset();  // closes before the queued buffer goes away
    // Closing the stream returns the still-queued buffer marked done and no longer in the queue.
    EXPECT_EQ(a.buffer.flags & (MhdrDone | MhdrInQueue), MhdrDone);
}

TEST_F(TimedMidiStreamTest, PlaysBuffersInOrderAndHandsEachBackOnItsOwnThread) {
    StreamBufferBuilder a, b, c;
    a.shortMsg(0, 0x403C90).shortMsg(1, 0x003C80).shortMsg(0, 0x05C0);
    b.shortMsg(2, 0x404091);
    c.shortMsg(0, 0x004081).shortMsg(1, 0x7F07B0);
    queue(a);
    queue(b);
    queue(c);
    ASSERT_EQ(stream->restart(), StreamResult::Ok);
    ASSERT_TRUE(done.waitFor(3));
    EXPECT_EQ(shortWords(outs.log->snapshot()),
              (std::vector<uint32_t>{0x403C90, 0x003C80, 0x05C0, 0x404091, 0x004081, 0x7F07B0}));
    std::lock_guard lk(done.lock);
    EXPECT_EQ(done.buffers, (std::vector<StreamBuffer*>{&a.buffer, &b.buffer, &c.buffer}));
    for (size_t i = 0; i < 3; ++i) {
        // Each returned buffer stays prepared but leaves the queue. All callbacks run on one
        // thread, which is not the test's thread.
        EXPECT_EQ(done.flags[i] & (MhdrDone | MhdrInQueue | MhdrPrepared), MhdrDone | MhdrPrepared);
        EXPECT_NE(done.threads[i], std::this_thread::get_id());
        EXPECT_EQ(done.threads[i], done.threads[0]);
    }
}

TEST_F(TimedMidiStreamTest, TempoChangeTakesEffectInsideTheBuffer) {
    // At the default tempo the last note would be due after about 14 hours;
    // at one microsecond per quarter note it is due after 0.1 s.
    StreamBufferBuilder a;
    // 9600000 ticks at 96 per quarter is 100000 quarter notes; after the tempo record these take 1
    // µs each.
    a.shortMsg(0, 0x403C90).tempo(0, 1).shortMsg(9600000, 0x003C80);
    queue(a);
    ASSERT_EQ(stream->restart(), StreamResult::Ok);
    ASSERT_TRUE(outs.log->waitFor(2));
    EXPECT_EQ(shortWords(outs.log->snapshot()), (std::vector<uint32_t>{0x403C90, 0x003C80}));
    EXPECT_TRUE(done.waitFor(1));
}

TEST_F(TimedMidiStreamTest, ClockStartsAtZeroHoldsWhilePausedAndStopSetsItBack) {
    EXPECT_EQ(position(), 0u);  // opened paused
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(position(), 0u);
    ASSERT_EQ(stream->restart(), StreamResult::Ok);
    // The clock must move past 0 before pausing, so held shows a non-zero time to be frozen.
    ASSERT_TRUE(clockPasses(0));
    ASSERT_EQ(stream->pause(), StreamResult::Ok);
    const uint32_t held = position();
    StreamBufferBuilder a;
    a.shortMsg(0, 0x403C90);
    queue(a);
    std::this_thread::sleep_for(30ms);
    // Even with a buffer queued, the clock stays at held while paused.
    EXPECT_EQ(position(), held);
    EXPECT_TRUE(outs.log->snapshot().empty());  // nothing plays while paused
    ASSERT_EQ(stream->restart(), StreamResult::Ok);
    ASSERT_TRUE(outs.log->waitFor(1));
    EXPECT_TRUE(clockPasses(held));
    ASSERT_EQ(stream->stop(), StreamResult::Ok);
    // stop sets the clock back to tick 0.
    EXPECT_EQ(position(), 0u);
}

TEST_F(TimedMidiStreamTest, StopReturnsEveryQueuedBufferAndSilencesItsNotes) {
    StreamBufferBuilder a, b, c;
    a.shortMsg(0, 0x403C91).shortMsg(1000000, 0x003C81);  // the note-off is hours away
    b.shortMsg(0, 0x404091);
    c.shortMsg(0, 0x004091);
    queue(a);
    queue(b);
    queue(c);
    // The live note is sent straight to the output, outside any buffer.
    ASSERT_EQ(stream->sendShort(0x404592), StreamResult::Ok);  // a live note stays on
    ASSERT_EQ(stream->restart(), StreamResult::Ok);
    ASSERT_TRUE(outs.log->waitFor(2));
    ASSERT_EQ(stream->stop(), StreamResult::Ok);
    ASSERT_TRUE(done.waitFor(3));
    {
        std::lock_guard lk(done.lock);
        EXPECT_EQ(done.buffers, (std::vector<StreamBuffer*>{&a.buffer, &b.buffer, &c.buffer}));
        for (uint32_t f : done.flags) EXPECT_EQ(f & (MhdrDone | MhdrInQueue), MhdrDone);
    }
    // Only a's note-on played before stop. 0x3C81 switches off that note on its channel, while the
    // live note 0x404592 is left sounding, and b and c come back unplayed.
    EXPECT_EQ(shortWords(outs.log->snapshot()), (std::vector<uint32_t>{0x404592, 0x403C91, 0x3C81}));

    // The stream plays again from tick 0 after a restart.
    StreamBufferBuilder d;
    d.shortMsg(0, 0x07C0);
    queue(d);
    ASSERT_EQ(stream->restart(), StreamResult::Ok);
    ASSERT_TRUE(done.waitFor(4));
    // After the restart the clock begins again at tick 0, so d's delta-0 event plays at once.
    EXPECT_EQ(shortWords(outs.log->snapshot()).back(), 0x07C0u);
}

TEST_F(TimedMidiStreamTest, ResetReturnsBuffersAndResetsTheOutput) {
    // The slowest clock there is and the longest delta: due in centuries.
    ASSERT_EQ(stream->setTimeDivision(1), StreamResult::Ok);
    StreamBufferBuilder a;
    // At 0xFFFFFF µs per quarter and one tick per quarter, each tick lasts about 16.8 s, so
    // 0xFFFFFFFF ticks is thousands of years.
    a.tempo(0, 0xFFFFFF).shortMsg(0xFFFFFFFF, 0x403C90);
    queue(a);
    ASSERT_EQ(stream->restart(), StreamResult::Ok);
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(stream->reset(), StreamResult::Ok);
    ASSERT_TRUE(done.waitFor(1));
    const auto sent = outs.log->snapshot();
    // Only the reset reached the output; the note was never played.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, SentMessage::Reset);
    EXPECT_EQ(position(), 0u);
}

TEST_F(TimedMidiStreamTest, JoinsSystemExclusivePiecesAcrossBuffers) {
    StreamBufferBuilder a, b, c;
    a.longMsg(0, {0x01, 0x02}).longMsg(0, {0xF0, 0x7E, 0x7F});  // a stray piece, then a message begins
    b.longMsg(0, {0x09, 0x01});
    c.longMsg(0, {0xF7}).shortMsg(0, 0x403C90);
    queue(a);
    queue(b);
    queue(c);
    ASSERT_EQ(stream->restart(), StreamResult::Ok);
    ASSERT_TRUE(done.waitFor(3));
    const auto sent = outs.log->snapshot();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, SentMessage::Long);
    // The piece without a leading 0xF0 is dropped. Bytes from 0xF0 up to 0xF7 are gathered across
    // the three buffers and sent as one long message before the short message that follows.
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(sent[1].word, 0x403C90u);
}

TEST_F(TimedMidiStreamTest, CallbackMayCloseItsOwnStream) {
    StreamBufferBuilder a, b;
    a.shortMsg(0, 0x403C90);
    b.shortMsg(1000000, 0x003C80);
    queue(a);
    queue(b);
    {
        std::lock_guard lk(done.lock);
        // Set under the lock because the callback reads and clears closeOnFirst on the
        // notification thread.
        done.closeOnFirst = &stream;
    }
    ASSERT_EQ(stream->restart(), StreamResult::Ok);
    ASSERT_TRUE(done.waitFor(1));
    // Waits up to ten seconds for the note-off that closing the stream sends.
    for (auto until = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < until && outs.log->snapshot().size() < 2;)
        std::this_thread::sleep_for(1ms);
    // Closing switched the sounding note off; the buffer left behind is marked done without a callback.
    EXPECT_EQ(shortWords(outs.log->snapshot()), (std::vector<uint32_t>{0x403C90, 0x3C80}));
    // An extra pause so that any late second callback would be counted.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(done.count(), 1u);
    EXPECT_EQ(b.buffer.flags & (MhdrDone | MhdrInQueue), MhdrDone);
}

}  // namespace
}  // namespace reviv
