// The enabled and pressed states of the main window's buttons, by activity
// and by the player's state.
#include <gtest/gtest.h>

#include "app/ControlRules.h"

namespace reviv {
namespace {

// Base inputs: input running and the transport stopped, with every other field at its default.
// Each case changes only what it tests.
ControlInputs live() {
    ControlInputs in;
    in.inputActive = true;
    in.transport = TransportState::Stopped;
    return in;
}

TEST(ControlRules, EachActivityEnablesItsControls) {
    // The boolean columns of the cases below follow the field order here: record, recordOn,
    // autoRecord, autoRecordOn, transport, waveFile, waveInControls, outputControls.
    struct Case {
        const char* name;
        ControlInputs in;
        bool record, recordOn, autoRecord, autoRecordOn;
        bool transport;  // New, Open, Loop
        bool waveFile, waveInControls, outputControls;
    };
    ControlInputs idle = live();
    idle.inputActive = false;
    ControlInputs recording = live();
    recording.recording = true;
    ControlInputs armed = live();
    armed.autoRecordArmed = true;
    ControlInputs converting = live();
    // A conversion sets recording as well as fileConverting, so this case differs from "recording
    // live input" only by the file flag.
    converting.recording = true;
    converting.fileConverting = true;
    // In the converting row, the Record button is enabled and on, but the transport, the wave-in
    // controls and the output controls are all off. The Wave File button is the only control left
    // enabled, whereas it is disabled while recording live input.
    const Case cases[] = {
        {"no input running", idle, false, false, false, false, true, true, true, true},
        {"live input running", live(), true, false, true, false, true, true, true, true},
        {"recording live input", recording, true, true, false, false, false, false, false, false},
        {"recording armed", armed, true, false, true, true, false, false, false, false},
        {"converting a WAV file", converting, true, true, false, false, false, true, false, false},
    };
    // SCOPED_TRACE puts the case's name into any failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ControlStates s = controlStates(c.in);
        EXPECT_EQ(s.recordEnabled, c.record);
        EXPECT_EQ(s.recordOn, c.recordOn);
        EXPECT_EQ(s.autoRecordEnabled, c.autoRecord);
        EXPECT_EQ(s.autoRecordOn, c.autoRecordOn);
        // Each expectation compares against an engaged optional, so a control left undecided
        // (nullopt) fails just as a wrong value does.
        EXPECT_EQ(s.newOpenLoop, std::optional<bool>(c.transport));
        EXPECT_EQ(s.savePlayPause, std::optional<bool>(c.transport));
        EXPECT_EQ(s.positionSlider, std::optional<bool>(c.transport));
        EXPECT_EQ(s.openSettings, std::optional<bool>(c.waveInControls));
        EXPECT_EQ(s.waveFile, std::optional<bool>(c.waveFile));
        EXPECT_EQ(s.waveInList, std::optional<bool>(c.waveInControls));
        EXPECT_EQ(s.waveInButton, std::optional<bool>(c.waveInControls));
        EXPECT_EQ(s.channelList, std::optional<bool>(c.outputControls));
        EXPECT_EQ(s.instrumentList, std::optional<bool>(c.outputControls));
        EXPECT_EQ(s.instrumentDialog, std::optional<bool>(c.outputControls));
        EXPECT_EQ(s.volumeRadios, std::optional<bool>(c.outputControls));
    }
}

// While recording, the volume spin box stays enabled only with fixed volume.
TEST(ControlRules, TheVolumeSpinStaysUsableWithFixedVolumeWhileRecording) {
    ControlInputs in = live();
    in.recording = true;
    in.fixedVolume = false;
    EXPECT_EQ(controlStates(in).volumeSpin, std::optional<bool>(false));
    in.fixedVolume = true;
    EXPECT_EQ(controlStates(in).volumeSpin, std::optional<bool>(true));
}

TEST(ControlRules, TheTransportStateDecidesTheTransportButtons) {
    struct Case {
        const char* name;
        TransportState state;
        int slider;
        // Optional columns let a row expect "leave unchanged" with {}.
        std::optional<bool> savePlayPause, stop, homeRewind, forwardEnd, playOn, pauseOn;
    };
    // The slider position matters when stopped: at 0 Home and Rewind are off, and at 1000 Forward
    // and End are off. The play and pause "on" states follow Playing and Paused.
    const Case cases[] = {
        {"closed", TransportState::NoDocument, 300, false, false, false, false, false, false},
        {"loaded at the start", TransportState::Stopped, 0, true, false, false, true, false, false},
        {"loaded at the end", TransportState::Stopped, 1000, true, false, true, false, false, false},
        {"playing", TransportState::Playing, 0, true, true, true, true, true, false},
        {"paused in the middle", TransportState::Paused, 500, true, true, true, true, true, true},
        {"stopping", TransportState::Changing, 500, {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlInputs in = live();
        in.transport = c.state;
        in.sliderPosition = c.slider;
        const ControlStates s = controlStates(in);
        EXPECT_EQ(s.savePlayPause, c.savePlayPause);
        EXPECT_EQ(s.stop, c.stop);
        EXPECT_EQ(s.homeRewind, c.homeRewind);
        EXPECT_EQ(s.forwardEnd, c.forwardEnd);
        EXPECT_EQ(s.playOn, c.playOn);
        EXPECT_EQ(s.pauseOn, c.pauseOn);
    }
}

// A busy player disables the output list and leaves the transport buttons as they are; no value is
// expected for them.
TEST(ControlRules, ABusyPlayerChangesNoTransportButtonAndLocksTheOutputList) {
    ControlInputs in = live();
    in.playerBusy = true;
    const ControlStates s = controlStates(in);
    EXPECT_EQ(s.midiOutList, std::optional<bool>(false));
    EXPECT_FALSE(s.newOpenLoop.has_value());
    EXPECT_FALSE(s.stop.has_value());

    in.playerBusy = false;
    // Recording while the player still holds a stream keeps the output list locked.
    in.recording = true;
    in.playerHasStream = true;
    EXPECT_EQ(controlStates(in).midiOutList, std::optional<bool>(false));
    // Without a stream and with no document, the list is enabled again even though recording is
    // still set.
    in.playerHasStream = false;
    in.transport = TransportState::NoDocument;
    EXPECT_EQ(controlStates(in).midiOutList, std::optional<bool>(true));
}

}  // namespace
}  // namespace reviv
