#include "TimedMidiStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <pthread.h>
#include <sched.h>

#include "platform/StreamTiming.h"
#include "platform/TimedMidiStreamSystem.h"

namespace reviv {

namespace {

// Longest system exclusive message the stream joins; longer ones are dropped.
constexpr size_t MaxSysex = 65536;
// The scheduler sleeps until this long before an event, then yields until it
// is due: shorter when it runs at real-time priority, which wakes it promptly.
constexpr auto SpinAhead = std::chrono::microseconds(1000);
constexpr auto SpinAheadRealTime = std::chrono::microseconds(300);
constexpr int SchedulerPriority = 10;  // low among real-time threads

// Asks for real-time scheduling of the calling thread; false when not allowed.
bool raisePriority() {
    sched_param param{};
    param.sched_priority = SchedulerPriority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

uint32_t readU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

TimedMidiStream::TimedMidiStream(TimedMidiStreamSystem& system, std::unique_ptr<MidiOutPort> port,
                                 StreamDoneCallback doneCallback, void* doneInstance)
    : callback(doneCallback), instance(doneInstance), system_(system), port_(std::move(port)) {
    sysex_.reserve(MaxSysex);
    scheduler_ = std::thread([this] { run(); });
}

TimedMidiStream::~TimedMidiStream() {
    {
        std::lock_guard lk(lock_);
        quit_ = true;
        ++generation_;
    }
    wake_.notify_all();
    scheduler_.join();
    system_.detach(*this);
    std::lock_guard lk(lock_);
    for (StreamBuffer* b = queueHead_; b != nullptr;) {
        StreamBuffer* next = b->next;
        b->flags = (b->flags & ~MhdrInQueue) | MhdrDone;
        b->next = nullptr;
        b = next;
    }
    queueHead_ = queueTail_ = nullptr;
    silence();
}

StreamResult TimedMidiStream::setTimeDivision(uint32_t division) {
    if (division > 0xFFFF || nanosecondsPerTick(division, DefaultStreamTempo) <= 0.0)
        return StreamResult::BadParameter;
    std::lock_guard lk(lock_);
    const auto now = Clock::now();
    if (running_) {
        anchorTick_ = tickAt(now);
        anchorTime_ = now;
    }
    division_ = division;
    ++generation_;
    wake_.notify_all();
    return StreamResult::Ok;
}

StreamResult TimedMidiStream::prepare(StreamBuffer& buffer) {
    if (buffer.data == nullptr || buffer.capacity == 0) return StreamResult::BadParameter;
    std::lock_guard lk(lock_);
    buffer.flags |= MhdrPrepared;
    return StreamResult::Ok;
}

StreamResult TimedMidiStream::unprepare(StreamBuffer& buffer) {
    std::lock_guard lk(lock_);
    if ((buffer.flags & MhdrInQueue) != 0) return StreamResult::BufferQueued;
    buffer.flags &= ~MhdrPrepared;
    return StreamResult::Ok;
}

StreamResult TimedMidiStream::out(StreamBuffer& buffer) {
    std::lock_guard lk(lock_);
    if ((buffer.flags & MhdrPrepared) == 0) return StreamResult::BufferNotPrepared;
    if ((buffer.flags & MhdrInQueue) != 0) return StreamResult::BufferQueued;
    if (buffer.bytesRecorded > buffer.capacity) return StreamResult::BadParameter;
    buffer.flags = (buffer.flags & ~MhdrDone) | MhdrInQueue;
    buffer.next = nullptr;
    if (queueTail_ != nullptr)
        queueTail_->next = &buffer;
    else
        queueHead_ = &buffer;
    queueTail_ = &buffer;
    wake_.notify_all();
    return StreamResult::Ok;
}

StreamResult TimedMidiStream::restart() {
    std::lock_guard lk(lock_);
    if (!running_) {
        running_ = true;
        anchorTick_ = pausedTick_;
        anchorTime_ = Clock::now();
        ++generation_;
        wake_.notify_all();
    }
    return StreamResult::Ok;
}

StreamResult TimedMidiStream::pause() {
    std::lock_guard lk(lock_);
    if (running_) {
        pausedTick_ = tickAt(Clock::now());
        running_ = false;
        ++generation_;
        silence();
        wake_.notify_all();
    }
    return StreamResult::Ok;
}

StreamResult TimedMidiStream::stop() {
    std::lock_guard lk(lock_);
    returnAll();
    silence();
    return StreamResult::Ok;
}

StreamResult TimedMidiStream::position(uint32_t& ticks) {
    std::lock_guard lk(lock_);
    ticks = static_cast<uint32_t>(running_ ? tickAt(Clock::now()) : pausedTick_);
    return StreamResult::Ok;
}

StreamResult TimedMidiStream::reset() {
    std::lock_guard lk(lock_);
    returnAll();
    sounding_.reset();
    std::lock_guard send(sendLock_);
    port_->reset();
    return StreamResult::Ok;
}

StreamResult TimedMidiStream::sendShort(uint32_t word) {
    if ((word & 0x80) == 0) return StreamResult::BadParameter;  // no status byte: nothing to send
    std::lock_guard send(sendLock_);
    port_->sendShort(word);
    return StreamResult::Ok;
}

// Lock held. Hands every queued buffer back and sets the clock to 0, stopped.
void TimedMidiStream::returnAll() {
    while (queueHead_ != nullptr) finishHead();
    lastTick_ = 0;
    pausedTick_ = 0;
    running_ = false;
    tempo_ = DefaultStreamTempo;
    inSysex_ = false;
    sysex_.clear();
    ++generation_;
    wake_.notify_all();
}

// Lock held. The head buffer is done: hand it to the system.
void TimedMidiStream::finishHead() {
    StreamBuffer* b = queueHead_;
    queueHead_ = b->next;
    if (queueHead_ == nullptr) queueTail_ = nullptr;
    readOffset_ = 0;
    b->next = nullptr;
    b->flags = (b->flags & ~MhdrInQueue) | MhdrDone;
    system_.post(*this, *b);
}

// Lock held. Note-off for every note this stream left sounding.
void TimedMidiStream::silence() {
    if (sounding_.none()) return;
    std::lock_guard send(sendLock_);
    for (uint32_t i = 0; i < sounding_.size(); ++i) {
        if (!sounding_.test(i)) continue;
        port_->sendShort(0x80u | (i >> 7) | ((i & 0x7F) << 8));
    }
    sounding_.reset();
}

double TimedMidiStream::nsPerTick() const {
    return nanosecondsPerTick(division_, tempo_);
}

TimedMidiStream::Clock::time_point TimedMidiStream::timeOfTick(uint64_t tick) const {
    const double ticks = static_cast<double>(static_cast<int64_t>(tick - anchorTick_));
    // Beyond about thirty years is as good as never; it also keeps the sum in range.
    const double ns = std::clamp(ticks * nsPerTick(), -1e18, 1e18);
    return anchorTime_ + std::chrono::nanoseconds(static_cast<int64_t>(std::llround(ns)));
}

uint64_t TimedMidiStream::tickAt(Clock::time_point now) const {
    if (now <= anchorTime_) return anchorTick_;
    const double ns = static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - anchorTime_).count());
    return anchorTick_ + static_cast<uint64_t>(ns / nsPerTick());
}

void TimedMidiStream::run() {
    const auto spinAhead = raisePriority() ? SpinAheadRealTime : SpinAhead;
    std::unique_lock lk(lock_);
    while (!quit_) {
        if (!running_ || queueHead_ == nullptr) {
            wake_.wait(lk);
            continue;
        }
        StreamBuffer* b = queueHead_;
        if (readOffset_ + StreamRecordSize > b->bytesRecorded) {
            finishHead();
            continue;
        }
        const uint8_t* rec = b->data + readOffset_;
        const uint32_t delta = readU32(rec);
        const uint32_t word = readU32(rec + 8);
        const uint32_t type = (word >> 24) & ~0x40u;  // the callback flag is not used
        const uint32_t param = word & 0xFFFFFF;
        uint32_t size = StreamRecordSize;
        if ((type & 0x80) != 0) {
            size += (param + 3) & ~3u;
            if (size > b->bytesRecorded - readOffset_) {  // malformed: skip the rest
                finishHead();
                continue;
            }
        }
        const uint64_t dueTick = lastTick_ + delta;
        const auto due = timeOfTick(dueTick);
        auto now = Clock::now();
        if (now < due - spinAhead) {
            wake_.wait_until(lk, due - spinAhead);
            continue;
        }
        if (now < due) {
            const uint64_t generation = generation_;
            lk.unlock();
            while (Clock::now() < due) std::this_thread::yield();
            lk.lock();
            if (generation != generation_) continue;  // paused, stopped or retimed meanwhile
        }
        lastTick_ = dueTick;
        readOffset_ += size;
        if (type == MevtTempo) {
            anchorTick_ = dueTick;  // re-anchor at the ideal time: no drift from lateness
            anchorTime_ = due;
            if (param != 0) tempo_ = param;
        } else if (type == MevtShortMsg) {
            sendShortEvent(param, lk);
        } else if (type == MevtLongMsg) {
            joinLong(rec + StreamRecordSize, param);
        }
        // Other types (no-operation, comments, versions) carry nothing to send.
    }
}

// `lk` holds lock_. The note is booked under it; the send itself happens
// under the send lock alone, so a pause or stop that comes meanwhile waits
// for it and then silences the note.
void TimedMidiStream::sendShortEvent(uint32_t param, std::unique_lock<std::mutex>& lk) {
    const uint32_t status = param & 0xFF;
    if (status < 0x80) return;
    const uint32_t kind = status & 0xF0;
    const uint32_t key = (status & 0x0F) << 7 | ((param >> 8) & 0x7F);
    if (kind == 0x90 && ((param >> 16) & 0x7F) != 0)
        sounding_.set(key);
    else if (kind == 0x80 || kind == 0x90)
        sounding_.reset(key);
    std::unique_lock send(sendLock_);
    lk.unlock();
    port_->sendShort(param);
    send.unlock();
    lk.lock();
}

// Lock held. Pieces of a system exclusive message are joined until its F7 and
// then sent whole; bytes outside a message that began with F0 are dropped.
void TimedMidiStream::joinLong(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        if (byte == 0xF0) {
            sysex_.clear();
            inSysex_ = true;
        } else if (!inSysex_) {
            continue;
        }
        if (sysex_.size() == MaxSysex) {
            inSysex_ = false;
            sysex_.clear();
            continue;
        }
        sysex_.push_back(byte);
        if (byte == 0xF7) {
            std::lock_guard send(sendLock_);
            port_->sendLong(sysex_.data(), sysex_.size());
            sysex_.clear();
            inSysex_ = false;
        }
    }
}

}  // namespace reviv
