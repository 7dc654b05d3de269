#pragma once
// MIDI output devices. Identifier -1 is the built-in synthesizer (the list's
// "MIDI Mapper" entry); 0.. are the output ports found on the system.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace reviv {

inline constexpr int MidiMapperId = -1;

// What opening a MIDI output came to.
enum class MidiOutResult {
    Ok,
    Failed,        // for a reason none of the others names
    NoSuchDevice,
    DeviceBusy,    // taken by another user
    NoMemory,
    BadParameter,
    NoPort,        // nothing to play on: no port, or no synthesizer sound
};

struct MidiOutDeviceInfo {
    int id;
    std::string name;
    // What names the port on its system exactly (its back end and full
    // port name), where descriptions may repeat; empty: none.
    std::string key = {};
};

// One open output. send* may be called from any one thread at a time per port
// (the audio thread, the stream scheduler); implementations must not block on I/O.
class MidiOutPort {
public:
    virtual ~MidiOutPort() = default;
    // Packed short message: status in bits 0..7, data1 in 8..15, data2 in 16..23.
    virtual void sendShort(uint32_t word) = 0;
    // A complete system exclusive message, F0 ... F7.
    virtual void sendLong(const uint8_t* bytes, size_t count) = 0;
    // All notes and controllers off on every channel, as a device reset does.
    virtual void reset() = 0;
};

class MidiOutSystem {
public:
    virtual ~MidiOutSystem() = default;
    // The output ports in device order, without the built-in synthesizer.
    virtual std::vector<MidiOutDeviceInfo> ports() = 0;
    // Opens a device; on success `port` holds it and Ok is returned.
    virtual MidiOutResult open(int deviceId, std::unique_ptr<MidiOutPort>& port) = 0;
    // What keeps `deviceId` from opening or playing now, in a line for the
    // user (which server was tried); empty when nothing more is known.
    virtual std::string failureCause(int deviceId) const {
        (void)deviceId;
        return {};
    }
};

}  // namespace reviv
