// The session's state drawn: the rules that enable and press the buttons,
// the time display and the position slider, the device lists and boxes; and
// the timer that draws the bars and keys and moves the position along.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "app/CConverterDlg.h"
#include "app/ControlRules.h"
#include "app/ConverterControls.h"
#include "app/FullNames.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/CSpectrumCtrl.h"
#include "controls/CStateButton.h"
#include "controls/CTimeCtrl.h"
#include "session/Session.h"

namespace reviv {

void CConverterDlg::render() {
    Controls& c = *c_;
    const SessionState state = session_.state();
    ControlInputs in;
    in.recording = state.recording;
    in.autoRecordArmed = state.recordingArmed;
    in.fileConverting = state.converting;
    in.inputActive = state.inputActive;
    in.transport = state.player;
    in.playerBusy = state.playerBusy;
    in.playerHasStream = state.playerHasStream;
    in.fixedVolume = !state.floatingVolume;
    in.sliderPosition = state.slider;
    in.sliderMaximum = SliderMaximum;
    const ControlStates s = controlStates(in);

    c.record->setState(s.recordOn ? 1 : 0);
    c.record->enable(s.recordEnabled);
    c.autoRecord->setState(s.autoRecordOn ? 1 : 0);
    c.autoRecord->enable(s.autoRecordEnabled);

    const auto enable = [](auto* widget, const ControlStates::Flag& flag) {
        if (!flag) return;
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(widget)>, CStateButton>)
            widget->enable(*flag);
        else
            widget->setEnabled(*flag);
    };
    enable(c.midiOutList, s.midiOutList);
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

    // The transport's position and the document's length.
    c.loop->setState(state.loop ? 1 : 0);
    c.time->showLength(state.lengthMs);
    c.time->showPosition(state.positionMs, state.positionIsRecordClock);
    if (c.position->value() != state.slider) {
        QSignalBlocker block(c.position);
        c.position->setValue(state.slider);
    }

    // The devices.
    showDeviceLists(state);
    c.waveIn->setState(state.waveInButtonOn ? 1 : 0);
    showMidiDeviceBox(state.midiDeviceOn);
    showSpeakerBox(state.speakerOn);
}

void CConverterDlg::showDeviceLists(const SessionState& state) {
    const auto show = [](QComboBox* list, const DeviceList& devices) {
        QSignalBlocker block(list);
        QStringList names;
        for (const std::string& name : devices.names) names << QString::fromStdString(name);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
        if (shown != names) {
            list->clear();
            list->addItems(names);
            showFullNames(list);
        }
        list->setCurrentIndex(devices.selected);
        list->setToolTip(list->currentText());
    };
    show(c_->midiOutList, state.midiOut);
    show(c_->waveInList, state.waveIn);
}

// --- The timer ----------------------------------------------------------------------

void CConverterDlg::onTimer() {
    // What the detector reported meanwhile (an armed take started, a tune moved).
    session_.takeReports();
    // The position display: moved by a held Forward or Rewind, then the
    // record clock while recording, else the playing file's position.
    session_.followPosition({c_->forward->isDown(), c_->rewind->isDown()});
    // The sliders and editors change the settings in many ways: the analysis
    // list looks twice a second whether they are still a preset's.
    if (++analysisTicks_ >= 10) showActiveAnalysis();
    if (!session_.inputActive()) return;
    drawBarsAndKeys();
}

void CConverterDlg::drawBarsAndKeys() {
    NoteSnapshot notes;
    session_.snapshot(notes);
    c_->spectrum->drawLevelBars(notes);
    c_->keyboard->updateKeys(notes);
}

// While a conversion runs: the latest position, bars and keys, at the
// window's pace however fast the worker goes.
void CConverterDlg::conversionDisplayStep() {
    session_.takeReports();
    session_.followPosition();
    drawBarsAndKeys();
}

}  // namespace reviv
