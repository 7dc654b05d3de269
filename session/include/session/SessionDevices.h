#pragma once
// The device systems a session runs on: the real ones, the in-process fakes
// of the tests, or none at all (platform/NoDevices.h). They must outlive the
// session.
#include "platform/MidiOut.h"
#include "platform/MidiStream.h"
#include "platform/Speaker.h"
#include "platform/WaveIn.h"

namespace reviv {

struct SessionDevices {
    WaveInSystem& waveIn;
    MidiOutSystem& midiOut;
    MidiStreamSystem& streams;
    Speaker& speaker;
};

}  // namespace reviv
