#pragma once
// The system's MIDI output ports: ALSA sequencer ports when the sequencer
// exists, JACK ports when a JACK server runs. Either may be absent; then the
// list is shorter (possibly empty). Ports are numbered 0.. in list order, as
// last listed; no virtual port is ever created.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MidiOut.h"

namespace reviv {

class RtMidiPorts {
public:
    // Lists the ports again and returns their names in order.
    std::vector<std::string> list();
    // Port `index` of the last listing as exactly as its back end names it
    // ("alsa:" or "jack:" and the full port name), for telling alike ports apart.
    std::string key(int index) const;
    // Opens port `index` of the last listing. Results as MidiOutSystem::open.
    MidiOutResult open(int index, std::unique_ptr<MidiOutPort>& port);

    // The trailing " client:port" numbers of an ALSA port name are dropped so
    // that a stored device name survives a restart of the sequencer clients.
    static std::string displayName(const std::string& rawName);

private:
    struct Entry {
        int api;              // RtMidi::Api
        std::string rawName;  // as the back end names it
    };
    std::vector<Entry> entries_;
};

}  // namespace reviv
