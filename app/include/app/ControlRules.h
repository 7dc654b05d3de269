#pragma once
// Which buttons and lists of the main window are enabled and pressed, derived
// anew from the activity flags and the player's state every time something
// changes. Plain data in, plain data out: the window applies the result.
#include <optional>

#include "session/SessionState.h"

namespace reviv {

struct ControlInputs {
    bool recording = false;
    bool autoRecordArmed = false;
    bool fileConverting = false;
    bool inputActive = false;
    TransportState transport = TransportState::NoDocument;
    bool playerBusy = false;
    bool playerHasStream = false;
    bool fixedVolume = false;
    int sliderPosition = 0;  // the position slider, 0..sliderMaximum
    int sliderMaximum = 1000;
};

// Every entry left empty keeps the control as it is.
struct ControlStates {
    using Flag = std::optional<bool>;
    // Record and Auto Record: pressed and enabled.
    bool recordOn = false, recordEnabled = false;
    bool autoRecordOn = false, autoRecordEnabled = false;
    Flag midiOutList;
    // New, Open and Loop; Save, Play and Pause; Stop; Home and Rewind; Forward and End.
    Flag newOpenLoop, savePlayPause, stop, homeRewind, forwardEnd;
    Flag positionSlider;
    Flag playOn, pauseOn;
    Flag openSettings;
    Flag volumeSpin, volumeRadios, channelList, instrumentList, instrumentDialog;
    Flag waveInList, waveFile, waveInButton;
};

ControlStates controlStates(const ControlInputs& in);

}  // namespace reviv
