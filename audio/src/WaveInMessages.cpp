/*
 * Maps the failure results of waveInOpen and waveInStart to fixed message texts, each prefixed
 * with the name of the call. A result that has no text of its own falls back to a generic "Error."
 * line for that call.
 */
#include "audio/WaveInMessages.h"

namespace reviv {

const char* waveInOpenErrorText(WaveInResult result) {
    switch (result) {
        case WaveInResult::NoSuchDevice:
            return "waveInOpen: Specified device identifier is out of range.";
        case WaveInResult::DeviceBusy:
            return "waveInOpen: Specified resource is already allocated.";
        case WaveInResult::NoServer:
            return "waveInOpen: No device driver is present.";
        case WaveInResult::NoMemory:
            return "waveInOpen: Unable to allocate or lock memory.";
        case WaveInResult::UnsupportedFormat:
            return "waveInOpen: Attempted to open with an unsupported waveform-audio format.";
        // Any result not listed above gets this line, including DeviceClosed, which only
        // waveInStart names.
        default:
            return "waveInOpen: Error.";
    }
}

const char* waveInStartErrorText(WaveInResult result) {
    switch (result) {
        case WaveInResult::DeviceClosed:
            return "waveInStart: Specified device handle is invalid.";
        case WaveInResult::NoServer:
            return "waveInStart: No device driver is present.";
        case WaveInResult::NoMemory:
            return "waveInStart: Unable to allocate or lock memory.";
        // DeviceBusy and UnsupportedFormat have texts only for waveInOpen, so here they take the
        // generic line.
        default:
            return "waveInStart: Error.";
    }
}

}  // namespace reviv
