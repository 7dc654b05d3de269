/*
 * Provides a test double for MIDI output: a system object keeps one shared Log of configured
 * ports, scripted open failures and every event sent through the ports it opens. open first
 * honours a scripted failure, then accepts only the mapper id or a listed port id, and hands out a
 * port that holds the Log by shared_ptr, so the Log lives as long as any port does. Each port
 * appends Short, Long and Reset events, and a Close event when destroyed. Every read and write of
 * the Log happens under its one mutex, and the accessors return copies.
 */
#include "platform/FakeMidiOut.h"

#include <algorithm>

namespace reviv {

// Shared between the system and each port it opens, so events logged by a port stay visible
// through the system.
struct FakeMidiOutSystem::Log {
    mutable std::mutex mutex;
    std::vector<MidiOutDeviceInfo> ports;
    std::map<int, MidiOutResult> failures;
    std::string failureCause;
    std::vector<FakeMidiEvent> events;
    // Successful opens so far; it is never decremented.
    int opens = 0;
    // Ports alive now: raised by open and lowered by each port's destructor.
    int open = 0;

    void add(FakeMidiEvent e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
};

namespace {

class FakeMidiOutPort final : public MidiOutPort {
public:
    FakeMidiOutPort(std::shared_ptr<FakeMidiOutSystem::Log> log, int id) : log_(std::move(log)), id_(id) {}
    // add takes the mutex itself, so the decrement locks again afterwards rather than holding one
    // lock around both steps, because std::mutex is not recursive.
    ~FakeMidiOutPort() override {
        log_->add({FakeMidiEvent::Kind::Close, id_, 0, {}});
        std::lock_guard lock(log_->mutex);
        --log_->open;
    }
    void sendShort(uint32_t word) override { log_->add({FakeMidiEvent::Kind::Short, id_, word, {}}); }
    void sendLong(const uint8_t* bytes, size_t count) override {
        log_->add({FakeMidiEvent::Kind::Long, id_, 0, std::vector<uint8_t>(bytes, bytes + count)});
    }
    void reset() override { log_->add({FakeMidiEvent::Kind::Reset, id_, 0, {}}); }

private:
    std::shared_ptr<FakeMidiOutSystem::Log> log_;
    int id_;
};

}  // namespace

FakeMidiOutSystem::FakeMidiOutSystem(std::vector<MidiOutDeviceInfo> ports) : log_(std::make_shared<Log>()) {
    log_->ports = std::move(ports);
}

std::vector<MidiOutDeviceInfo> FakeMidiOutSystem::ports() {
    std::lock_guard lock(log_->mutex);
    return log_->ports;
}

MidiOutResult FakeMidiOutSystem::open(int deviceId, std::unique_ptr<MidiOutPort>& port) {
    std::lock_guard lock(log_->mutex);
    // A scripted result of Ok counts as no failure, so failOpen(id, Ok) lets later opens of that
    // id through.
    if (auto f = log_->failures.find(deviceId); f != log_->failures.end() && f->second != MidiOutResult::Ok)
        return f->second;
    // Only the mapper id or an id in the current port list opens; setPorts can make a port that
    // opened earlier unknown to later opens.
    const bool known = deviceId == MidiMapperId ||
                       std::any_of(log_->ports.begin(), log_->ports.end(),
                                   [&](const MidiOutDeviceInfo& p) { return p.id == deviceId; });
    if (!known) return MidiOutResult::NoSuchDevice;
    port = std::make_unique<FakeMidiOutPort>(log_, deviceId);
    ++log_->opens;
    ++log_->open;
    return MidiOutResult::Ok;
}

void FakeMidiOutSystem::setPorts(std::vector<MidiOutDeviceInfo> ports) {
    std::lock_guard lock(log_->mutex);
    log_->ports = std::move(ports);
}

void FakeMidiOutSystem::failOpen(int deviceId, MidiOutResult result) {
    std::lock_guard lock(log_->mutex);
    log_->failures[deviceId] = result;
}

void FakeMidiOutSystem::setFailureCause(std::string cause) {
    std::lock_guard lock(log_->mutex);
    log_->failureCause = std::move(cause);
}

std::string FakeMidiOutSystem::failureCause(int deviceId) const {
    std::lock_guard lock(log_->mutex);
    const auto f = log_->failures.find(deviceId);
    // The one cause string is reported only for ids whose scripted open result is not Ok; every
    // other id gets an empty string.
    return f != log_->failures.end() && f->second != MidiOutResult::Ok ? log_->failureCause : std::string();
}

std::vector<FakeMidiEvent> FakeMidiOutSystem::events() const {
    std::lock_guard lock(log_->mutex);
    return log_->events;
}

std::vector<uint32_t> FakeMidiOutSystem::shortWords() const {
    std::lock_guard lock(log_->mutex);
    std::vector<uint32_t> words;
    for (const auto& e : log_->events)
        if (e.kind == FakeMidiEvent::Kind::Short) words.push_back(e.word);
    return words;
}

int FakeMidiOutSystem::openCount() const {
    std::lock_guard lock(log_->mutex);
    return log_->opens;
}

int FakeMidiOutSystem::openPorts() const {
    std::lock_guard lock(log_->mutex);
    return log_->open;
}

void FakeMidiOutSystem::clearEvents() {
    std::lock_guard lock(log_->mutex);
    log_->events.clear();
}

}  // namespace reviv
