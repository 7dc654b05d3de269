#pragma once
// The program's real devices: the sound server's capture sources, the
// built-in synthesizer and the MIDI ports, their timed streams and the
// speaker. The window and the live mode run their session on them.
#include <functional>
#include <memory>

#include "session/SessionDevices.h"

namespace reviv {

class SystemDevices {
public:
    // A layer between the session and the MIDI ports (the live mode's note
    // printer): given the ports, it returns what the session sends to.
    using Layer = std::function<std::unique_ptr<MidiOutSystem>(MidiOutSystem& ports)>;

    explicit SystemDevices(const Layer& layer = {});
    ~SystemDevices();
    SystemDevices(const SystemDevices&) = delete;
    SystemDevices& operator=(const SystemDevices&) = delete;

    SessionDevices devices() const;

private:
    std::unique_ptr<WaveInSystem> waveIn_;
    std::unique_ptr<MidiOutSystem> ports_;
    std::unique_ptr<MidiOutSystem> layer_;
    std::unique_ptr<MidiStreamSystem> streams_;
    std::unique_ptr<Speaker> speaker_;
};

}  // namespace reviv
