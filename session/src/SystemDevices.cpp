/*
 * Builds the system's devices once and hands them out together; when a layer is given it wraps the
 * MIDI ports, and whichever output results feeds both the timed streams and the bundle.
 */
#include "session/SystemDevices.h"

#include "platform/PulseWaveInSystem.h"
#include "platform/SystemMidiOut.h"
#include "platform/SystemSpeaker.h"
#include "platform/TimedMidiStreamSystem.h"

namespace reviv {

SystemDevices::SystemDevices(const Layer& layer)
    : waveIn_(std::make_unique<PulseWaveInSystem>()), ports_(std::make_unique<SystemMidiOut>()) {
    if (layer) layer_ = layer(*ports_);
    // The layer must exist first, since the streams are built over it.
    streams_ = std::make_unique<TimedMidiStreamSystem>(layer_ ? *layer_ : *ports_);
    speaker_ = openSystemSpeaker();
}

SystemDevices::~SystemDevices() = default;

SessionDevices SystemDevices::devices() const {
    return {*waveIn_, layer_ ? *layer_ : *ports_, *streams_, *speaker_};
}

}  // namespace reviv
