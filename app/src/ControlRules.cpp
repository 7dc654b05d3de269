/*
 * Works out each control's enabled or checked state from one snapshot of the inputs, with no side
 * effects. Recording or armed auto-record locks most of the window, a busy player leaves the
 * transport flags at their ControlStates defaults, and otherwise the transport state decides them.
 */
#include "app/ControlRules.h"

namespace reviv {

ControlStates controlStates(const ControlInputs& in) {
    ControlStates s;
    s.recordOn = in.recording;
    s.recordEnabled = in.inputActive;
    s.autoRecordOn = in.autoRecordArmed;
    // Auto-record can be armed only while input is active and before recording starts.
    s.autoRecordEnabled = in.inputActive && !in.recording;

    // While recording or armed, MIDI Out can change only if the player has no stream and is idle.
    // Volume stays editable only in fixed-volume mode. Wave File stays enabled only during a
    // conversion, where it serves to abort. playOn and pauseOn keep their defaults.
    if (in.recording || in.autoRecordArmed) {
        s.midiOutList = !in.playerHasStream && !in.playerBusy;
        s.newOpenLoop = s.savePlayPause = s.stop = s.homeRewind = s.forwardEnd = false;
        s.openSettings = false;
        s.positionSlider = false;
        s.volumeSpin = in.fixedVolume;
        s.volumeRadios = s.channelList = s.instrumentList = s.instrumentDialog = false;
        s.waveInList = false;
        s.waveFile = in.fileConverting;
        s.waveInButton = false;
        return s;
    }

    s.midiOutList = !in.playerBusy;
    s.volumeSpin = s.volumeRadios = s.channelList = s.instrumentList = s.instrumentDialog = true;
    s.waveInList = s.openSettings = s.waveFile = s.waveInButton = true;
    // A busy player returns before the transport block, leaving every transport flag at its
    // default.
    if (in.playerBusy) return s;

    // Rewind needs room before the position and forward needs room after it: at position 0 of 100,
    // Home/Rewind is off and Forward/End is on.
    const bool aboveStart = in.sliderPosition > 0;
    const bool belowEnd = in.sliderPosition < in.sliderMaximum;
    switch (in.transport) {
        case TransportState::NoDocument:
            s.newOpenLoop = true;
            s.savePlayPause = s.stop = s.homeRewind = s.forwardEnd = false;
            s.positionSlider = false;
            s.playOn = s.pauseOn = false;
            break;
        case TransportState::Stopped:
            s.newOpenLoop = s.savePlayPause = true;
            s.stop = false;
            s.homeRewind = aboveStart;
            s.forwardEnd = belowEnd;
            s.positionSlider = true;
            s.playOn = s.pauseOn = false;
            break;
        case TransportState::Playing:
            s.newOpenLoop = s.savePlayPause = s.stop = s.homeRewind = s.forwardEnd = true;
            s.positionSlider = true;
            s.playOn = true;
            s.pauseOn = false;
            break;
        case TransportState::Paused:
            s.newOpenLoop = s.savePlayPause = s.stop = true;
            s.homeRewind = aboveStart;
            s.forwardEnd = belowEnd;
            s.positionSlider = true;
            // Both flags are set while paused, so the play and pause buttons both show as pressed.
            s.playOn = s.pauseOn = true;
            break;
        case TransportState::Changing:
            break;  // a state in passing changes nothing
    }
    return s;
}

}  // namespace reviv
