#pragma once
// The real MIDI output system: identifier -1 is the built-in synthesizer,
// 0.. the RtMidi ports, then the program's own ports (OwnMidiPorts) after
// them. The synthesizer starts loading when this is created.
// Ports handed out must be closed before this object is destroyed. ports()
// and open() are called from one thread at a time (the window's).
#include <memory>

#include "platform/FluidSynthOutput.h"
#include "platform/MidiOut.h"
#include "platform/OwnMidiPorts.h"
#include "platform/RtMidiPorts.h"

namespace reviv {

class SystemMidiOut final : public MidiOutSystem {
public:
    SystemMidiOut();
    // For tests: a synthesizer with chosen sound fonts and audio driver.
    explicit SystemMidiOut(std::unique_ptr<FluidSynthOutput> synth);

    std::vector<MidiOutDeviceInfo> ports() override;
    MidiOutResult open(int deviceId, std::unique_ptr<MidiOutPort>& port) override;
    // For the synthesizer whose sound cannot reach the sound server: where
    // the server was looked for.
    std::string failureCause(int deviceId) const override;

    FluidSynthOutput& synthesizer() { return *synth_; }

private:
    std::unique_ptr<FluidSynthOutput> synth_;
    RtMidiPorts rtmidi_;
    OwnMidiPorts own_;
    int ownFirstId_ = 1 << 30;  // the id of the first own port in the last listing
};

}  // namespace reviv
