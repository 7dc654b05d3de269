#pragma once
// In-process MIDI output for tests across the project: a list of ports that
// can be told to fail their open, and a log of everything every opened port
// was sent, kept after the port is closed. Thread-safe.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MidiOut.h"

namespace reviv {

struct FakeMidiEvent {
    enum class Kind { Short, Long, Reset, Close };
    Kind kind;
    int deviceId;
    uint32_t word = 0;           // Short only
    std::vector<uint8_t> bytes;  // Long only
};

class FakeMidiOutSystem final : public MidiOutSystem {
public:
    explicit FakeMidiOutSystem(std::vector<MidiOutDeviceInfo> ports = {});

    std::vector<MidiOutDeviceInfo> ports() override;
    MidiOutResult open(int deviceId, std::unique_ptr<MidiOutPort>& port) override;

    void setPorts(std::vector<MidiOutDeviceInfo> ports);
    // Every later open of `deviceId` answers `result` (Ok lets it succeed again).
    void failOpen(int deviceId, MidiOutResult result);
    // What failureCause() says of a device whose opens fail.
    void setFailureCause(std::string cause);
    std::string failureCause(int deviceId) const override;

    std::vector<FakeMidiEvent> events() const;
    // The short words sent, in order, on all ports.
    std::vector<uint32_t> shortWords() const;
    int openCount() const;     // successful opens so far
    int openPorts() const;     // ports not yet closed
    void clearEvents();

    struct Log;

private:
    std::shared_ptr<Log> log_;
};

}  // namespace reviv
