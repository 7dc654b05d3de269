#pragma once
// A MIDI output for stream tests: keeps what it was sent with the time it
// arrived, and lets a test wait until enough has arrived. It may pass each
// message on to a real output after noting it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/MidiOut.h"

namespace reviv {

struct SentMessage {
    enum Kind { Short, Long, Reset } kind;
    uint32_t word;
    std::vector<uint8_t> bytes;
    std::chrono::steady_clock::time_point at;
};

// Shared by the port and the test; the port may be closed first.
class SentLog {
public:
    void add(SentMessage m);
    std::vector<SentMessage> snapshot() const;
    // Waits up to `limit` until at least `count` messages arrived.
    bool waitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable arrived_;
    std::vector<SentMessage> messages_;
};

class TimestampingPort final : public MidiOutPort {
public:
    explicit TimestampingPort(std::shared_ptr<SentLog> log, std::unique_ptr<MidiOutPort> inner = nullptr)
        : log_(std::move(log)), inner_(std::move(inner)) {}
    void sendShort(uint32_t word) override;
    void sendLong(const uint8_t* bytes, size_t count) override;
    void reset() override;

private:
    std::shared_ptr<SentLog> log_;
    std::unique_ptr<MidiOutPort> inner_;
};

// Opens TimestampingPorts on one shared log; `failWith` makes open fail.
class TimestampingOutSystem final : public MidiOutSystem {
public:
    std::shared_ptr<SentLog> log = std::make_shared<SentLog>();
    MidiOutResult failWith = MidiOutResult::Ok;
    MidiOutSystem* inner = nullptr;  // opened too, and sent everything after it is noted
    std::vector<MidiOutDeviceInfo> ports() override { return {}; }
    MidiOutResult open(int deviceId, std::unique_ptr<MidiOutPort>& port) override;
};

}  // namespace reviv
