#include "audio/WaveInMessages.h"

#include "platform/WaveIn.h"

namespace reviv {

const char* waveInOpenErrorText(uint32_t code) {
    switch (code) {
        case WaveInBadDeviceId:
            return "waveInOpen: Specified device identifier is out of range.";
        case WaveInAllocated:
            return "waveInOpen: Specified resource is already allocated.";
        case WaveInNoDriver:
            return "waveInOpen: No device driver is present.";
        case WaveInNoMemory:
            return "waveInOpen: Unable to allocate or lock memory.";
        case WaveInBadFormat:
            return "waveInOpen: Attempted to open with an unsupported waveform-audio format.";
        default:
            return "waveInOpen: Error.";
    }
}

const char* waveInStartErrorText(uint32_t code) {
    switch (code) {
        case WaveInInvalidHandle:
            return "waveInStart: Specified device handle is invalid.";
        case WaveInNoDriver:
            return "waveInStart: No device driver is present.";
        case WaveInNoMemory:
            return "waveInStart: Unable to allocate or lock memory.";
        default:
            return "waveInStart: Error.";
    }
}

}  // namespace reviv
