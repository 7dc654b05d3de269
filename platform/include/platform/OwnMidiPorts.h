#pragma once
// The program's own MIDI output ports, which other programs connect to: an
// ALSA sequencer client with a readable port where the sequencer exists, and
// a JACK MIDI output port where a JACK server runs. Each is made once, when
// first listed with its system present, and kept while the program runs;
// where a system is missing its port is simply absent.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MidiOut.h"

class RtMidiOut;

namespace reviv {

class OwnMidiPorts {
public:
    // The name other programs see: the client, and the port within it.
    static constexpr const char* ClientName = "Revivaruvivodi";
    static constexpr const char* PortName = "Revivaruvivodi Converter";

    OwnMidiPorts();
    ~OwnMidiPorts();
    OwnMidiPorts(const OwnMidiPorts&) = delete;
    OwnMidiPorts& operator=(const OwnMidiPorts&) = delete;

    // Makes the ports whose system has appeared; returns the list's labels of
    // every port made, in a fixed order (ALSA, then JACK).
    std::vector<std::string> list();
    // A handle on port `index` of the last listing; closing it leaves the
    // port in place for the programs connected to it. Results as MidiOutSystem::open.
    MidiOutResult open(int index, std::unique_ptr<MidiOutPort>& port);

private:
    struct Port;
    std::vector<std::unique_ptr<Port>> ports_;
};

}  // namespace reviv
