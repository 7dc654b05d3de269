#pragma once
// What the session shows, in one value: the transport and its position, the
// activity flags, the device lists with their selections and the boxes. The
// window draws it whenever the session reports StateChanged; the command
// line reads what it needs. Taken on the session's thread (Session::state).
#include <cstdint>
#include <string>

#include "session/DeviceList.h"

namespace reviv {

// The position slider's range: 0..SliderMaximum over the document.
inline constexpr int SliderMaximum = 1000;

// Where the document's playback stands.
enum class TransportState {
    NoDocument,  // nothing loaded
    Stopped,     // a document, not playing
    Playing,
    Paused,
    Changing,    // on its way from one of these to another
};

struct SessionState {
    // The transport.
    TransportState player = TransportState::NoDocument;
    bool playerBusy = false;       // a stop, a move or a preroll is under way
    bool playerHasStream = false;  // the player holds its output device
    uint32_t positionMs = 0;       // the time display's position
    uint32_t lengthMs = 0;         // the time display's length
    bool positionIsRecordClock = false;  // the position shows the record clock
    int slider = 0;                // the position slider, 0..SliderMaximum
    bool loop = false;             // the Loop button

    // What runs.
    bool recording = false;
    bool recordingArmed = false;
    bool converting = false;
    bool inputActive = false;

    // The document.
    std::string documentTitle;  // the name a save proposes, without extension
    // The folder a save proposes: of the MIDI file opened or saved, or of
    // the audio file the document was converted from; empty for a new one.
    std::string documentFolder;
    bool recordModified = false;  // a recording nobody saved yet

    // The devices.
    DeviceList midiOut;
    DeviceList waveIn;
    bool waveInButtonOn = false;  // Start/Stop Wave In pressed: capture wanted
    bool midiDeviceOn = false;    // the "MIDI Device" box
    bool speakerOn = false;       // the "PC Speaker" box
    // What the spectrum display shows instead of its grid, or null for the
    // grid: "waveIn: Error" while capture is wanted but does not run,
    // "waveIn: Stopped" while it is switched off.
    const char* captureStatus = nullptr;

    // Options of the recording.
    bool alignOnsets = false;
    bool floatingVolume = false;
};

}  // namespace reviv
