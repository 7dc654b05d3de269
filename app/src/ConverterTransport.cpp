// The transport: the document's buttons, the position slider and the time
// display, recording over live input, and the player's messages.
#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QFileInfo>
#include <QSlider>

#include "app/CConverterDlg.h"
#include "app/ConverterControls.h"
#include "controls/CStateButton.h"
#include "controls/CTimeCtrl.h"
#include "platform/MulDiv.h"
#include "session/Session.h"
#include "settings/WorkingFolders.h"

namespace reviv {

namespace {

constexpr int64_t NoTick = -1;

// Milliseconds at a slider position, and the slider position of a time.
uint32_t msAtSlider(int slider, uint32_t lengthMs, int maximum) {
    const int32_t ms = mulDiv(slider, static_cast<int32_t>(lengthMs), maximum);
    return ms < 0 ? 0 : static_cast<uint32_t>(ms);
}
int sliderAt(uint32_t ms, uint32_t lengthMs, int maximum) {
    return mulDiv(maximum, static_cast<int32_t>(ms), static_cast<int32_t>(lengthMs));
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TransportPosition CConverterDlg::transportPosition() const {
    TransportPosition t{session_.converting(), c_->position->value(), c_->position->maximum(),
                        c_->loop->state() != 0};
    // The player's own position where it has one; else the window's, which
    // follows the slider while the document stands still.
    MidiStreamPlayer& player = session_.player();
    uint32_t tick = 0;
    if ((player.state() == PlayerState::Playing || player.state() == PlayerState::Paused) && !player.busy() &&
        player.position(tick) == 0)
        t.positionMs = player.ticksToMs(tick);
    else if (player.state() != PlayerState::Closed)
        t.positionMs = positionMs_;
    return t;
}

void CConverterDlg::finishTake(bool stopFirst) {
    if (stopFirst) stopPlayback();
    showRecordingResult(session_.finishRecording(transportPosition()));
    updateControls();
}

void CConverterDlg::showRecordingResult(const RecordingResult& result) {
    if (const char* message = result.message()) showError(message);
    lengthMs_ = static_cast<uint32_t>(std::max(result.lengthMs, 0));
    positionMs_ = static_cast<uint32_t>(std::max(result.positionMs, 0));
    {
        QSignalBlocker block(c_->position);
        c_->position->setValue(result.sliderPosition);
    }
    c_->sliderPos = c_->position->value();
    showLength();
    showPosition(false);
}

void CConverterDlg::showPosition(bool recording) { c_->time->showPosition(positionMs_, recording); }

void CConverterDlg::showLength() { c_->time->showLength(lengthMs_); }

// --- Shared steps ---------------------------------------------------------------------

bool CConverterDlg::stopPlayback() {
    NoteOutput& out = session_.output();
    if (out.midiOutEnabled()) out.closeMidiOut();
    const bool ok = session_.player().stop() == 0;
    if (!ok) showError("Attempt to stop playback failed");
    if (out.midiOutEnabled()) out.openMidiOut();
    return ok;
}

bool CConverterDlg::preroll(uint32_t startTick, uint32_t endTick) {
    if (session_.output().midiOutEnabled()) session_.output().closeMidiOut();
    if (session_.player().preroll(startTick, endTick) != 0) {
        session_.player().setDeviceId(0);
        showError("Preroll of MIDI file failed");
        return false;
    }
    return true;
}

bool CConverterDlg::closeDocument() {
    MidiStreamPlayer& player = session_.player();
    player.unloadFile();
    if (player.state() != PlayerState::Closed) {
        showError("Attempt to close file failed");
        return false;
    }
    return true;
}

void CConverterDlg::startSequence() {
    QSlider* slider = c_->position;
    if (slider->value() == slider->maximum()) {
        QSignalBlocker block(slider);
        slider->setValue(0);
        c_->sliderPos = 0;
        positionMs_ = 0;
        showPosition(false);
    }
    positionMs_ = msAtSlider(slider->value(), lengthMs_, slider->maximum());
    MidiStreamPlayer& player = session_.player();
    player.setDeviceId(session_.output().selectedDeviceId());
    if (preroll(player.msToTicks(positionMs_), player.lengthTicks())) player.play();
}

void CConverterDlg::positionChange() {
    QSlider* slider = c_->position;
    if (slider->value() == c_->sliderPos) return;
    c_->sliderPos = slider->value();
    MidiStreamPlayer& player = session_.player();
    if (player.state() == PlayerState::Closed) return;
    positionMs_ = msAtSlider(slider->value(), lengthMs_, slider->maximum());
    player.requestSeek(player.msToTicks(positionMs_));
}

void CConverterDlg::moveSliderToPosition() {
    if (lengthMs_ == 0) return;
    QSignalBlocker block(c_->position);
    c_->position->setValue(sliderAt(positionMs_, lengthMs_, c_->position->maximum()));
    c_->sliderPos = c_->position->value();
}

void CConverterDlg::clearDocumentPosition() {
    positionMs_ = 0;
    showPosition(false);
    {
        QSignalBlocker block(c_->position);
        c_->position->setValue(0);
    }
    c_->sliderPos = 0;
    lengthMs_ = 0;
    showLength();
    session_.recorder().clearRecordModified();
}

// --- Buttons ------------------------------------------------------------------------------

void CConverterDlg::onPlay() {
    WaitCursor wait;
    MidiStreamPlayer& player = session_.player();
    if (player.state() == PlayerState::Playing) {
        stopPlayback();
    } else if (player.state() == PlayerState::Paused) {
        player.resume();
    } else if (c_->midiOutList->count() == 0) {
        showError("No MIDI device found");
    } else {
        startSequence();
        updateControls();
        session_.output().openMidiOut();
        return;
    }
    updateControls();
}

void CConverterDlg::onPause() {
    MidiStreamPlayer& player = session_.player();
    switch (player.state()) {
        case PlayerState::Paused: player.resume(); break;
        case PlayerState::Playing: player.pause(); break;
        case PlayerState::Loaded:
            if (c_->midiOutList->count() == 0) {
                showError("No MIDI device found");
                break;
            }
            startSequence();
            if (player.state() == PlayerState::Playing) player.pause();
            updateControls();
            session_.output().openMidiOut();
            return;
        default: return;
    }
    updateControls();
}

void CConverterDlg::onNew() {
    if (!askSaveRecord()) return;
    if (stopPlayback() && closeDocument()) {
        clearDocumentPosition();
        ++untitledCount_;
        documentTitle_ = QStringLiteral("Untitled%1").arg(untitledCount_);
        documentPath_.clear();
    }
    updateControls();
}

void CConverterDlg::onOpen() {
    if (!askSaveRecord()) return;
    const bool wasPlaying = session_.player().state() == PlayerState::Playing;
    const QString path =
        browse(MidiFilesFolder, false,
               QStringLiteral("MIDI Files (*.mid *.rmi);;MIDI File (*.mid);;RIFF MIDI File (*.rmi);;All Files (*)"),
               QStringLiteral("mid"));
    if (path.isEmpty()) return;
    {
        WaitCursor wait;
        if (!stopPlayback() || !closeDocument()) {
            updateControls();
            return;
        }
        clearDocumentPosition();
        documentPath_ = path;
        documentTitle_ = QFileInfo(path).completeBaseName();
        MidiStreamPlayer& player = session_.player();
        player.setFileName(path.toStdString());
        if (player.loadFile() != 0) {
            showError(("Open of MIDI file failed: " + path).toStdString());
            documentPath_.clear();
            documentTitle_.clear();
            player.setFileName({});
            updateControls();
            return;
        }
        lengthMs_ = player.ticksToMs(player.lengthTicks());
        showLength();
    }
    if (wasPlaying)
        onPlay();
    else
        updateControls();
}

void CConverterDlg::onLoop() {
    const int on = c_->loop->state() ? 0 : 1;
    c_->loop->setState(on);
    session_.player().setLoop(on != 0 && !session_.recording());
}

void CConverterDlg::onRecord() {
    if (session_.converting()) {
        session_.abortConversion();
        return;
    }
    if (session_.recording()) {
        finishTake(true);
        return;
    }
    if (!session_.inputActive()) return;
    session_.startRecording(transportPosition());
    if (session_.player().state() == PlayerState::Paused) session_.player().resume();
    showPosition(true);
    updateControls();
}

void CConverterDlg::onAutoRecord() {
    if (session_.converting() || session_.recording() || !session_.inputActive()) return;
    if (session_.recordingArmed()) {
        showRecordingResult(session_.disarmRecording(transportPosition()));
    } else {
        if (session_.player().state() == PlayerState::Playing) session_.player().pause();
        session_.armRecording(transportPosition());
    }
    updateControls();
}

// The timer's step for a held Forward or Rewind: 500 ms per tick.
void CConverterDlg::heldButtonsStep() {
    QSlider* slider = c_->position;
    if (lengthMs_ == 0) return;
    if (c_->forward->isDown()) {
        const uint32_t t = positionMs_ + 500;
        slider->setValue(t < lengthMs_ ? sliderAt(t, lengthMs_, slider->maximum()) : slider->maximum());
        positionChange();
    }
    if (c_->rewind->isDown()) {
        slider->setValue(positionMs_ <= 500 ? 0 : sliderAt(positionMs_ - 500, lengthMs_, slider->maximum()));
        positionChange();
    }
}

bool CConverterDlg::movePlaybackToDevice(int deviceId) {
    // The playing file moves with the output: stopped, then started again
    // on the new device from where it was.
    MidiStreamPlayer& player = session_.player();
    NoteOutput& out = session_.output();
    const bool paused = player.state() == PlayerState::Paused;
    uint32_t tick = 0;
    if (player.position(tick) != 0)
        tick = player.msToTicks(msAtSlider(c_->position->value(), lengthMs_, c_->position->maximum()));
    if (player.stop() != 0) {
        out.restorePreviousMidiOutSelection();
        out.openMidiOut();
        updateControls();
        showError("Attempt to stop playback failed");
        return false;
    }
    player.setDeviceId(deviceId);
    if (player.preroll(tick, player.lengthTicks()) != 0) {
        player.setDeviceId(0);
        out.openMidiOut();
        updateControls();
        showError("Preroll of MIDI file failed");
        return false;
    }
    player.play();
    if (paused) player.pause();
    return true;
}

// Playback stopped on its own (the device failed while playing or moving):
// the controls show the stopped player and live notes get the device back.
void CConverterDlg::onPlaybackFailed(const char* message) {
    MidiStreamPlayer& player = session_.player();
    if (player.state() == PlayerState::Loaded) player.setDeviceId(0);
    showPosition(false);
    session_.output().openMidiOut();
    updateControls();
    showError(message);
}

void CConverterDlg::onPlaybackEnded() {
    positionMs_ = lengthMs_;
    showPosition(false);
    {
        QSignalBlocker block(c_->position);
        c_->position->setValue(c_->position->maximum());
    }
    c_->sliderPos = c_->position->maximum();
    session_.output().openMidiOut();
    updateControls();
}

}  // namespace reviv
