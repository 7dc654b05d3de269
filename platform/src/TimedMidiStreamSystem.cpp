/*
 * Hands finished stream buffers back to their owners on one notifier thread, so done callbacks run
 * only there and never on a stream's scheduler thread. post() appends a buffer to its stream's
 * done list and puts the stream on a ready list. notifyLoop takes one buffer at a time, rotating
 * between ready streams, and calls the stream's callback with lock_ released. detach() unlinks a
 * stream and waits until its callback has returned, which the stream's destructor relies on before
 * the stream is freed.
 */
#include "platform/TimedMidiStreamSystem.h"

#include "TimedMidiStream.h"

#include <new>
#include <system_error>

namespace reviv {

// The notifier starts at once and runs until the system is destroyed.
TimedMidiStreamSystem::TimedMidiStreamSystem(MidiOutSystem& outputs) : outputs_(outputs) {
    notifier_ = std::thread([this] { notifyLoop(); });
}

// quit_ is set under the lock so the waiting notifier cannot miss it; buffers still queued at that
// point are not delivered.
TimedMidiStreamSystem::~TimedMidiStreamSystem() {
    {
        std::lock_guard lk(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    notifier_.join();
}

MidiOutResult TimedMidiStreamSystem::open(int deviceId, StreamDoneCallback callback, void* instance,
                                          std::unique_ptr<MidiStream>& stream) {
    // A stream without a done callback is refused before any device is opened.
    if (callback == nullptr) return MidiOutResult::BadParameter;
    std::unique_ptr<MidiOutPort> port;
    const MidiOutResult result = outputs_.open(deviceId, port);
    if (result != MidiOutResult::Ok) return result;
    // An output system that reports Ok but yields no port counts as a failure.
    if (!port) return MidiOutResult::Failed;
    // A stream opens on the player's completion thread too (a loop or a
    // move prerolls there): nothing may be thrown out of it. Out of memory or
    // a thread that cannot start is an open that failed.
    try {
        stream = std::make_unique<TimedMidiStream>(*this, std::move(port), callback, instance);
    } catch (const std::bad_alloc&) {
        return MidiOutResult::NoMemory;
    } catch (const std::system_error&) {
        return MidiOutResult::Failed;
    }
    return MidiOutResult::Ok;
}

// Reached from a stream's finishHead with that stream's lock held, so the lock order is the
// stream's lock, then this one. A stream joins the ready list only once, however many buffers it
// has waiting.
void TimedMidiStreamSystem::post(TimedMidiStream& stream, StreamBuffer& buffer) {
    std::lock_guard lk(lock_);
    buffer.next = nullptr;
    if (stream.doneTail != nullptr)
        stream.doneTail->next = &buffer;
    else
        stream.doneHead = &buffer;
    stream.doneTail = &buffer;
    if (!stream.ready) {
        stream.ready = true;
        stream.nextReady = nullptr;
        if (readyTail_ != nullptr)
            readyTail_->nextReady = &stream;
        else
            readyHead_ = &stream;
        readyTail_ = &stream;
    }
    wake_.notify_all();
}

void TimedMidiStreamSystem::detach(TimedMidiStream& stream) {
    std::unique_lock lk(lock_);
    // Unlinks the stream from the ready list by a linear search, moving the tail back when the
    // stream was last.
    if (stream.ready) {
        TimedMidiStream* prev = nullptr;
        for (TimedMidiStream* s = readyHead_; s != nullptr; prev = s, s = s->nextReady) {
            if (s != &stream) continue;
            if (prev != nullptr)
                prev->nextReady = s->nextReady;
            else
                readyHead_ = s->nextReady;
            if (readyTail_ == s) readyTail_ = prev;
            break;
        }
        stream.ready = false;
    }
    // Done buffers not yet delivered are dropped here and never called back.
    stream.doneHead = stream.doneTail = nullptr;
    // The notifier itself skips the wait, because a callback that destroys its own stream would
    // otherwise wait on itself forever.
    if (std::this_thread::get_id() != notifier_.get_id())
        wake_.wait(lk, [&] { return current_ != &stream; });
}

void TimedMidiStreamSystem::notifyLoop() {
    std::unique_lock lk(lock_);
    for (;;) {
        wake_.wait(lk, [this] { return quit_ || readyHead_ != nullptr; });
        if (quit_) return;
        TimedMidiStream* stream = readyHead_;
        readyHead_ = stream->nextReady;
        if (readyHead_ == nullptr) readyTail_ = nullptr;
        StreamBuffer* buffer = stream->doneHead;
        stream->doneHead = buffer->next;
        if (stream->doneHead == nullptr) {
            stream->doneTail = nullptr;
            stream->ready = false;
        } else {  // round robin between streams
            stream->nextReady = nullptr;
            if (readyTail_ != nullptr)
                readyTail_->nextReady = stream;
            else
                readyHead_ = stream;
            readyTail_ = stream;
        }
        buffer->next = nullptr;
        // Callback and instance are copied while locked, because the callback may destroy the
        // stream along with these fields.
        const StreamDoneCallback callback = stream->callback;
        void* const instance = stream->instance;
        // current_ marks the stream whose callback is running, so detach() can wait for it to
        // return.
        current_ = stream;
        lk.unlock();
        callback(buffer, instance);  // may destroy the stream
        lk.lock();
        current_ = nullptr;
        // Wakes any detach() waiting for current_ to move off its stream.
        wake_.notify_all();
    }
}

}  // namespace reviv
