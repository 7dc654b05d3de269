/*
 * Test output that stamps each short, long or reset message with the steady-clock time, appends it
 * to a shared SentLog, then forwards it to an inner port if one was given. SentLog guards its list
 * with a mutex and wakes all waiters on every add. TimestampingOutSystem hands out such ports over
 * an optional inner system, or returns failWith as it is when that is not Ok.
 */
#include "TimestampingPort.h"

namespace reviv {

void SentLog::add(SentMessage m) {
    {
        std::lock_guard lk(lock_);
        messages_.push_back(std::move(m));
    }
    // Waiters are woken after the lock is released, so they can take it straight away.
    arrived_.notify_all();
}

std::vector<SentMessage> SentLog::snapshot() const {
    std::lock_guard lk(lock_);
    return messages_;
}

bool SentLog::waitFor(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lk(lock_);
    return arrived_.wait_for(lk, limit, [&] { return messages_.size() >= count; });
}

void TimestampingPort::sendShort(uint32_t word) {
    const auto now = std::chrono::steady_clock::now();
    log_->add({SentMessage::Short, word, {}, now});
    if (inner_) inner_->sendShort(word);
}

void TimestampingPort::sendLong(const uint8_t* bytes, size_t count) {
    const auto now = std::chrono::steady_clock::now();
    // The bytes are copied, so the log keeps them after the caller's buffer is reused.
    log_->add({SentMessage::Long, 0, std::vector<uint8_t>(bytes, bytes + count), now});
    if (inner_) inner_->sendLong(bytes, count);
}

void TimestampingPort::reset() {
    log_->add({SentMessage::Reset, 0, {}, std::chrono::steady_clock::now()});
    if (inner_) inner_->reset();
}

MidiOutResult TimestampingOutSystem::open(int deviceId, std::unique_ptr<MidiOutPort>& port) {
    if (failWith != MidiOutResult::Ok) return failWith;
    std::unique_ptr<MidiOutPort> real;
    if (inner != nullptr) {
        // A failing inner open is returned as it is, and port is left untouched.
        if (const MidiOutResult result = inner->open(deviceId, real); result != MidiOutResult::Ok) return result;
    }
    port = std::make_unique<TimestampingPort>(log, std::move(real));
    return MidiOutResult::Ok;
}

}  // namespace reviv
