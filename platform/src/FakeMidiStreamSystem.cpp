/*
 * Provides the system side of the fake stream: open allows one stream at a time and records the
 * done callback and its instance pointer. Tests drive playback themselves: playNext takes the
 * front queued buffer only while running, decodes its records into played_, marks it Done and
 * calls the callback; deliverReturned hands buffers moved by stop or reset to the callback. Both
 * release the lock before the callback, so the callback can call back into the stream. The
 * remaining members are locked getters and setters for scripted results and counters.
 */
#include "platform/FakeMidiStreamSystem.h"

#include <cstring>

#include "platform/FakeMidiStream.h"

namespace reviv {

namespace {

// Each record is StreamRecordSize bytes, with the delta at offset 0 and the event word at offset
// 8. The top byte of the word is the type and the low 24 bits are the parameter. When the type has
// bit 0x80 set, the parameter is a count of data bytes that follow the record, padded to a
// multiple of 4.
void decode(const StreamBuffer& b, std::vector<FakeStreamEvent>& events) {
    uint32_t offset = 0;
    while (offset + StreamRecordSize <= b.bytesRecorded) {
        uint32_t delta, word;
        std::memcpy(&delta, b.data + offset, 4);
        std::memcpy(&word, b.data + offset + 8, 4);
        FakeStreamEvent e{delta, word >> 24, word & 0xFFFFFF, {}};
        offset += StreamRecordSize;
        if ((e.type & 0x80) != 0) {
            // A long event whose data runs past bytesRecorded is dropped, and decoding stops
            // there.
            if (offset + e.param > b.bytesRecorded) break;
            e.bytes.assign(b.data + offset, b.data + offset + e.param);
            // Rounds the data length up to 4 bytes: a parameter of 5 advances 8, and one of 4
            // advances 4.
            offset += (e.param + 3) & ~3u;
        }
        events.push_back(std::move(e));
    }
}

}  // namespace

MidiOutResult FakeMidiStreamSystem::open(int deviceId, StreamDoneCallback callback, void* instance,
                                    std::unique_ptr<MidiStream>& stream) {
    std::lock_guard lk(lock_);
    // Recorded before any check, so even a failed open reports the id it was asked for.
    lastDeviceId_ = deviceId;
    if (results_.open != MidiOutResult::Ok) return results_.open;
    // The stream's destructor clears stream_, so a second open succeeds only after the first
    // stream is destroyed.
    if (stream_ != nullptr) return MidiOutResult::DeviceBusy;  // taken by the open stream
    auto s = std::make_unique<FakeMidiStream>(*this);
    stream_ = s.get();
    callback_ = callback;
    instance_ = instance;
    running_ = false;
    ticks_ = 0;
    ++openCount_;
    stream = std::move(s);
    return MidiOutResult::Ok;
}

bool FakeMidiStreamSystem::playNext() {
    std::unique_lock lk(lock_);
    if (stream_ == nullptr || !running_ || queue_.empty()) return false;
    StreamBuffer* b = queue_.front();
    queue_.pop_front();
    decode(*b, played_);
    b->flags = (b->flags & ~MhdrInQueue) | MhdrDone;
    const StreamDoneCallback callback = callback_;
    void* const instance = instance_;
    // The callback runs without the lock; a callback that calls out or unprepare would otherwise
    // deadlock on the same mutex.
    lk.unlock();
    callback(b, instance);
    return true;
}

bool FakeMidiStreamSystem::deliverReturned() {
    std::unique_lock lk(lock_);
    if (stream_ == nullptr || returned_.empty()) return false;
    StreamBuffer* b = returned_.front();
    returned_.pop_front();
    const StreamDoneCallback callback = callback_;
    void* const instance = instance_;
    lk.unlock();
    callback(b, instance);
    return true;
}

void FakeMidiStreamSystem::setTicks(uint32_t ticks) {
    std::lock_guard lk(lock_);
    ticks_ = ticks;
}

FakeStreamResults FakeMidiStreamSystem::results() const {
    std::lock_guard lk(lock_);
    return results_;
}

void FakeMidiStreamSystem::setResults(const FakeStreamResults& r) {
    std::lock_guard lk(lock_);
    results_ = r;
}

bool FakeMidiStreamSystem::isOpen() const {
    std::lock_guard lk(lock_);
    return stream_ != nullptr;
}

bool FakeMidiStreamSystem::running() const {
    std::lock_guard lk(lock_);
    return running_;
}

size_t FakeMidiStreamSystem::queuedCount() const {
    std::lock_guard lk(lock_);
    return queue_.size();
}

size_t FakeMidiStreamSystem::returnedCount() const {
    std::lock_guard lk(lock_);
    return returned_.size();
}

int FakeMidiStreamSystem::openCount() const {
    std::lock_guard lk(lock_);
    return openCount_;
}

int FakeMidiStreamSystem::lastDeviceId() const {
    std::lock_guard lk(lock_);
    return lastDeviceId_;
}

uint32_t FakeMidiStreamSystem::division() const {
    std::lock_guard lk(lock_);
    return division_;
}

int FakeMidiStreamSystem::stopCount() const {
    std::lock_guard lk(lock_);
    return stopCount_;
}

int FakeMidiStreamSystem::resetCount() const {
    std::lock_guard lk(lock_);
    return resetCount_;
}

std::vector<FakeStreamEvent> FakeMidiStreamSystem::played() const {
    std::lock_guard lk(lock_);
    return played_;
}

std::vector<uint32_t> FakeMidiStreamSystem::sentShort() const {
    std::lock_guard lk(lock_);
    return sentShort_;
}

void FakeMidiStreamSystem::clearPlayed() {
    std::lock_guard lk(lock_);
    played_.clear();
}

}  // namespace reviv
