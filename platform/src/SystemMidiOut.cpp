/*
 * Presents one list of MIDI outputs: RtMidi ports first, then the own_ ports, with the synthesizer
 * reached through the mapper id. ports() numbers RtMidi ports from 0 and records where own_'s ids
 * begin. open() splits ids at that point, so ids only mean something as of the latest ports()
 * call.
 */
#include "platform/SystemMidiOut.h"

#include "platform/SoundFontLocator.h"
#include "platform/SoundServerAddress.h"

namespace reviv {

namespace {

// A non-owning port onto the shared synthesizer; it must not outlive the SystemMidiOut that owns
// synth_.
class SynthPort final : public MidiOutPort {
public:
    explicit SynthPort(FluidSynthOutput& synth) : synth_(synth) {}
    void sendShort(uint32_t word) override { synth_.sendShort(word); }
    void sendLong(const uint8_t* bytes, size_t count) override { synth_.sendLong(bytes, count); }
    void reset() override { synth_.reset(); }

private:
    FluidSynthOutput& synth_;
};

}  // namespace

// The synthesizer is given the candidate SoundFont list, with the fixed names first.
SystemMidiOut::SystemMidiOut() : SystemMidiOut(std::make_unique<FluidSynthOutput>(soundFontCandidates())) {}

SystemMidiOut::SystemMidiOut(std::unique_ptr<FluidSynthOutput> synth) : synth_(std::move(synth)) {}

std::vector<MidiOutDeviceInfo> SystemMidiOut::ports() {
    std::vector<MidiOutDeviceInfo> result;
    int id = 0;
    for (auto& name : rtmidi_.list()) {
        result.push_back({id, std::move(name), rtmidi_.key(id)});
        ++id;
    }
    ownFirstId_ = id;
    for (auto& name : own_.list()) result.push_back({id++, std::move(name)});
    return result;
}

MidiOutResult SystemMidiOut::open(int deviceId, std::unique_ptr<MidiOutPort>& port) {
    // With 3 RtMidi ports, ownFirstId_ is 3, so id 4 opens own_ port 1.
    if (deviceId >= ownFirstId_) return own_.open(deviceId - ownFirstId_, port);
    if (deviceId != MidiMapperId) return rtmidi_.open(deviceId, port);
    // The mapper opens only if the synthesizer's openResult is Ok; any other result is passed on
    // unchanged.
    if (const MidiOutResult result = synth_->openResult(); result != MidiOutResult::Ok) return result;
    port = std::make_unique<SynthPort>(*synth_);
    return MidiOutResult::Ok;
}

std::string SystemMidiOut::failureCause(int deviceId) const {
    // A cause is given only for the mapper, and only when the synthesizer plays on the sound
    // server, is ready, and yet has no audio running.
    if (deviceId != MidiMapperId || !synth_->playsOnSoundServer()) return {};
    if (synth_->status() != FluidSynthOutput::Status::Ready || synth_->audioRunning()) return {};
    return noSoundServerCause();
}

}  // namespace reviv
