#pragma once
// A machine without sound devices: no capture device, no MIDI port, no
// synthesizer, no speaker. The command-line converter runs the program on
// these; every open fails as a missing device does.
#include "platform/MidiOut.h"
#include "platform/Speaker.h"
#include "platform/TimedMidiStreamSystem.h"
#include "platform/WaveIn.h"

namespace reviv {

class NoWaveInSystem final : public WaveInSystem {
public:
    std::vector<WaveInDeviceInfo> devices() override { return {}; }
    WaveInResult open(int, const CaptureFormat&, WaveInCallback*, uint32_t, std::unique_ptr<WaveInDevice>&) override {
        return WaveInResult::NoServer;
    }
};

class NoMidiOutSystem final : public MidiOutSystem {
public:
    std::vector<MidiOutDeviceInfo> ports() override { return {}; }
    MidiOutResult open(int, std::unique_ptr<MidiOutPort>&) override { return MidiOutResult::NoPort; }
};

class NoSpeaker final : public Speaker {
public:
    void tone(unsigned) override {}
    void off() override {}
};

// The set in one piece; streams open on no port and so fail as well.
struct NoDevices {
    NoWaveInSystem waveIn;
    NoMidiOutSystem midiOut;
    TimedMidiStreamSystem streams{midiOut};
    NoSpeaker speaker;
};

}  // namespace reviv
