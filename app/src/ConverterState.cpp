// The handlers bound to the controls, the rules that enable and press the
// buttons, the timer, and the note output's and capture's controls.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "app/CConverterDlg.h"
#include "app/ControlRules.h"
#include "app/ConverterControls.h"
#include "controls/CEqualizerCtrl.h"
#include "controls/CFilterCtrl.h"
#include "controls/CHarmonicModelCtrl.h"
#include "controls/CHighlightSlider.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/CResponseCurveCtrl.h"
#include "controls/CSpectrumCtrl.h"
#include "controls/CStateButton.h"
#include "controls/CTimeCtrl.h"
#include "session/Session.h"

namespace reviv {

// Connects every control to its handler. It dereferences the pointers set by createControls, so it
// must run after it, and it fills the preset menu and the analysis list through setUpPresetMenu.
void CConverterDlg::connectHandlers() {
    Controls& c = *c_;
    // The value itself is not passed on; tuneStep reads the slider.
    connect(c.tune, &QSlider::valueChanged, this, [this] { tuneStep(); });
    // The four vertical sliders share one handler, so moving any of them runs the same step over
    // all of them.
    for (QSlider* s : {c.gate, c.sensitivity, static_cast<QSlider*>(c.selectivity), static_cast<QSlider*>(c.sharpness)})
        connect(s, &QSlider::valueChanged, this, [this] { verticalSliderSteps(); });
    // While either slider is being handled, the response curve is drawn highlighted; the end
    // signal clears the highlight.
    for (CHighlightSlider* s : {c.selectivity, c.sharpness}) {
        connect(s, &CHighlightSlider::beginCurveHighlight, this, [this] { c_->responseCurve->setHighlight(true); });
        connect(s, &CHighlightSlider::endCurveHighlight, this, [this] { c_->responseCurve->setHighlight(false); });
    }
    // clicked rather than toggled, so only a user's click reaches onMethod, not a programmatic
    // setChecked.
    connect(c.singleVoice, &QRadioButton::clicked, this, [this] { onMethod(true); });
    connect(c.poliphony, &QRadioButton::clicked, this, [this] { onMethod(false); });
    // updateControls follows because it reads the fixed-volume radio button to decide what the
    // volume controls allow.
    connect(c.fixedVolume, &QRadioButton::clicked, this, [this] {
        onVolumeMode(false);
        updateControls();
    });
    connect(c.floatingVolume, &QRadioButton::clicked, this, [this] {
        onVolumeMode(true);
        updateControls();
    });
    connect(c.autoTune, &QPushButton::clicked, this, [this](bool checked) { onAutoTune(checked); });
    connect(c.minimalDuration, &QLineEdit::textChanged, this, [this](const QString& t) { onMinimalDurationEdited(t); });
    connect(c.mixer, &QPushButton::clicked, this, [this] { onMixer(); });
    connect(c.midiEditor, &QPushButton::clicked, this, [this] { onMidiEditor(); });
    connect(c.about, &QPushButton::clicked, this, [this] { onAbout(); });
    connect(c.instruments, &QPushButton::clicked, this, [this] { onInstrumentsDialog(); });
    connect(c.alignOnsets, &QAction::toggled, this, [this](bool on) { session_.recorder().setAlignOnsets(on); });
    connect(c.lowLatency, &QAction::toggled, this, [this](bool on) { session_.setLowLatency(on); });

    // Popups of the editors.
    connect(c.equalizer, &CEqualizerCtrl::popupRequested, this, [this](QPoint at) { c_->equalizerMenu->exec(at); });
    connect(c.harmonicModel, &CHarmonicModelCtrl::popupRequested, this,
            [this](QPoint at) { c_->harmonicsMenu->exec(at); });
    connect(c.filter, &CFilterCtrl::popupRequested, this, [this](QPoint at) { c_->filterMenu->exec(at); });

    // The note output.
    NoteOutput& out = session_.output();
    connect(c.midiOutList, &QComboBox::currentIndexChanged, this, [this](int i) { onMidiOutSelection(i); });
    connect(c.midiDeviceBox, &QPushButton::clicked, this, [this, &out](bool on) { out.onMidiDeviceBoxToggled(on); });
    connect(c.speakerBox, &QPushButton::clicked, this, [this, &out](bool on) { out.onSpeakerBoxToggled(on); });
    // The value goes both to the note output and into the session's settings, which is where
    // showActiveAnalysis compares the settings against the presets.
    connect(c.transpose, &QSpinBox::valueChanged, this, [this, &out](int v) {
        out.onTransposeChanged(v);
        session_.settings().transpose = v;
    });
    connect(c.volume, &QSpinBox::valueChanged, this, [this, &out](int v) {
        out.onVolumeChanged(v);
        session_.settings().volume = v;
    });
    connect(c.channelList, &QComboBox::currentIndexChanged, this, [this, &out](int ch) {
        // QComboBox reports index -1 when it is cleared or left with no selection; that must not
        // reach the output.
        if (ch < 0) return;
        out.onChannelChanged(ch);
        session_.settings().midiChannel = ch;
    });
    connect(c.instrumentList, &QComboBox::currentIndexChanged, this, [this, &out](int program) {
        if (program < 0) return;
        out.onInstrumentChanged(program);
        session_.settings().midiInstrument = program;
    });

    // Transport and files.
    connect(c.newFile, &QPushButton::clicked, this, [this] { onNew(); });
    connect(c.open, &QPushButton::clicked, this, [this] { onOpen(); });
    connect(c.save, &QPushButton::clicked, this, [this] { saveRecord(); });
    connect(c.loop, &QPushButton::clicked, this, [this] { onLoop(); });
    connect(c.play, &QPushButton::clicked, this, [this] { onPlay(); });
    connect(c.stop, &QPushButton::clicked, this, [this] {
        stopPlayback();
        updateControls();
    });
    connect(c.pause, &QPushButton::clicked, this, [this] { onPause(); });
    connect(c.record, &QPushButton::clicked, this, [this] { onRecord(); });
    connect(c.autoRecord, &QPushButton::clicked, this, [this] { onAutoRecord(); });
    // setValue emits no signal if the slider is already at 0, so positionChange is called
    // explicitly to make Home always take effect.
    connect(c.home, &QPushButton::clicked, this, [this] {
        c_->position->setValue(0);
        positionChange();
    });
    connect(c.end, &QPushButton::clicked, this, [this] {
        c_->position->setValue(c_->position->maximum());
        positionChange();
    });
    connect(c.position, &QSlider::valueChanged, this, [this] { positionChange(); });
    connect(c.waveFile, &QPushButton::clicked, this, [this] { onWaveFile(); });
    connect(c.openSettings, &QPushButton::clicked, this, [this] { onOpenSettings(); });
    // Needs the Open Settings tip and the analysis list to exist already.
    setUpPresetMenu();
    connect(c.saveSettings, &QPushButton::clicked, this, [this] { onSaveSettings(); });

    // Live capture.
    connect(c.waveInList, &QComboBox::currentIndexChanged, this, [this](int i) { onWaveInSelection(i); });
    connect(c.waveIn, &QPushButton::clicked, this, [this] { onWaveInButton(); });
}

// The output switches device first, then the device lists are refreshed and the buttons
// re-evaluated against the new state.
void CConverterDlg::onMidiOutSelection(int index) {
    session_.output().onMidiOutSelectionChanged(index);
    deviceListsChanged();
    updateControls();
}

void CConverterDlg::onWaveInSelection(int index) {
    session_.capture().selectionChanged(index);
    deviceListsChanged();
    updateControls();
}

// Ignored while a conversion runs. The button's pressed look is read back from the capture after
// the click rather than flipped, so it shows whatever the capture ended up in.
void CConverterDlg::onWaveInButton() {
    if (session_.converting()) return;
    session_.capture().waveInButtonClicked();
    c_->waveIn->setState(session_.capture().waveInButtonOn() ? 1 : 0);
    c_->spectrum->redraw();
    updateControls();
}

// --- Control states ---------------------------------------------------------------

void CConverterDlg::updateControls() {
    Controls& c = *c_;
    const MidiStreamPlayer& player = session_.player();
    ControlInputs in;
    in.recording = session_.recording();
    in.autoRecordArmed = session_.recordingArmed();
    in.fileConverting = session_.converting();
    in.inputActive = session_.inputActive();
    in.playerState = player.state();
    in.playerBusy = player.busy();
    in.playerHasStream = player.hasStream();
    // Taken from the radio button, not from the session.
    in.fixedVolume = c.fixedVolume->isChecked();
    in.sliderPosition = c.position->value();
    in.sliderMaximum = c.position->maximum();
    const ControlStates s = controlStates(in);

    c.record->setState(s.recordOn ? 1 : 0);
    c.record->enable(s.recordEnabled);
    c.autoRecord->setState(s.autoRecordOn ? 1 : 0);
    c.autoRecord->enable(s.autoRecordEnabled);

    // State buttons are enabled through their own enable(); every other widget uses setEnabled.
    const auto enable = [](auto* widget, const ControlStates::Flag& flag) {
        if (!flag) return;
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(widget)>, CStateButton>)
            widget->enable(*flag);
        else
            widget->setEnabled(*flag);
    };
    enable(c.midiOutList, s.midiOutList);
    // The slider is moved with its signals blocked, so positionChange does not run, and sliderPos
    // is kept equal to the new value.
    if (s.movePositionSliderTo) {
        QSignalBlocker block(c.position);
        c.position->setValue(*s.movePositionSliderTo);
        c.sliderPos = *s.movePositionSliderTo;
    }
    for (CStateButton* b : {c.newFile, c.open, c.loop}) enable(b, s.newOpenLoop);
    for (CStateButton* b : {c.save, c.play, c.pause}) enable(b, s.savePlayPause);
    enable(c.stop, s.stop);
    for (CStateButton* b : {c.home, c.rewind}) enable(b, s.homeRewind);
    for (CStateButton* b : {c.forward, c.end}) enable(b, s.forwardEnd);
    enable(c.position, s.positionSlider);
    if (s.playOn) c.play->setState(*s.playOn ? 1 : 0);
    if (s.pauseOn) c.pause->setState(*s.pauseOn ? 1 : 0);
    enable(c.openSettings, s.openSettings);
    enable(c.volume, s.volumeSpin);
    enable(c.fixedVolume, s.volumeRadios);
    enable(c.floatingVolume, s.volumeRadios);
    enable(c.channelList, s.channelList);
    enable(c.instrumentList, s.instrumentList);
    enable(c.instruments, s.instrumentDialog);
    enable(c.waveInList, s.waveInList);
    enable(c.waveFile, s.waveFile);
    enable(c.waveIn, s.waveInButton);
}

// --- The timer ----------------------------------------------------------------------

void CConverterDlg::onTimer() {
    // Held buttons are handled before the position is read.
    heldButtonsStep();
    // The position display: the record clock while recording, else the
    // playing file's position.
    MidiStreamPlayer& player = session_.player();
    // The record clock takes priority over the player's position.
    if (session_.recording()) {
        recordingPositionStep();
    } else if (player.state() == PlayerState::Playing && !player.busy()) {
        uint32_t tick = 0;
        // A result of 0 means the tick was read. The display is redrawn only when the tick differs
        // from the last one polled.
        if (player.position(tick) == 0) {
            if (static_cast<int64_t>(tick) != lastPolledTick_) {
                lastPolledTick_ = tick;
                positionMs_ = player.ticksToMs(tick);
                showPosition(false);
                moveSliderToPosition();
            }
        } else if (lastPolledTick_ != -1) {
            lastPolledTick_ = -1;
            positionMs_ = 0;
            showPosition(false);
            updateControls();
            QSignalBlocker block(c_->position);
            c_->position->setValue(0);
            c_->sliderPos = 0;
        }
    }
    // The level bars and keys are drawn only while input is active.
    if (!session_.inputActive()) return;
    drawBarsAndKeys();
}

// Both the spectrum and the keyboard are drawn from one snapshot, so they show the same moment.
void CConverterDlg::drawBarsAndKeys() {
    NoteSnapshot notes;
    session_.detector().snapshot(notes);
    c_->spectrum->drawLevelBars(notes);
    c_->keyboard->updateKeys(notes);
}

// While a conversion runs: the latest position, bars and keys, at the
// window's pace however fast the worker goes.
void CConverterDlg::conversionDisplayStep() {
    recordingPositionStep();
    drawBarsAndKeys();
}

// The position while recording, live or from a file: the record clock, the
// length raised to it when it passes the end, the slider following.
void CConverterDlg::recordingPositionStep() {
    // keepEventRoom runs before the clock is read.
    session_.recorder().keepEventRoom();
    positionMs_ = static_cast<uint32_t>(session_.recordClockMs());
    showPosition(true);
    // If the clock passes the end, the length grows to it and the slider goes to its maximum: with
    // a length of 5000 ms and a clock of 5200 ms, the length becomes 5200 and the slider sits at
    // the end. Otherwise the slider follows the position.
    if (positionMs_ > lengthMs_) {
        lengthMs_ = positionMs_;
        showLength();
        QSignalBlocker block(c_->position);
        c_->position->setValue(c_->position->maximum());
        c_->sliderPos = c_->position->maximum();
    } else {
        moveSliderToPosition();
    }
}

}  // namespace reviv
