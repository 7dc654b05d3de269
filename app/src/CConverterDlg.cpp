// The main window's life: start-up in its fixed order, the close request,
// and the release of the devices when it goes.
#include "app/CConverterDlg.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QLineEdit>
#include <QThread>

#include "app/ConverterControls.h"
#include "app/DialogFont.h"
#include "controls/CEqualizerCtrl.h"
#include "controls/CFilterCtrl.h"
#include "controls/CHighlightSlider.h"
#include "controls/CHarmonicModelCtrl.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/CResponseCurveCtrl.h"
#include "controls/CSpectrumCtrl.h"
#include "controls/CStateButton.h"
#include "controls/CTimeCtrl.h"
#include "resources/Pictures.h"
#include "session/Session.h"
#include "settings/WorkingFolders.h"

namespace reviv {

CConverterDlg::CConverterDlg(const SessionDevices& devices, Profile& profile, QWidget* parent)
    : QDialog(parent),
      sessionOwner_(std::make_unique<Session>(devices, profile, *this)),
      session_(*sessionOwner_),
      access_(session_),
      c_(std::make_unique<Controls>()) {
    setWindowTitle(QString::fromLatin1(Title));
    setWindowIcon(applicationIcon());
    setFont(dialogFont());
    // A fixed-size window with a caption, a system menu and a minimize box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(clientSize());
    createControls();
    timer_.setInterval(TimerMs);
    connect(&timer_, &QTimer::timeout, this, &CConverterDlg::onTimer);
    conversionTimer_.setInterval(TimerMs);
    connect(&conversionTimer_, &QTimer::timeout, this, &CConverterDlg::conversionDisplayStep);
}

CConverterDlg::~CConverterDlg() {
    // The device side goes first, so nothing calls into the window while its
    // controls are destroyed.
    timer_.stop();
    conversionTimer_.stop();
    if (c_->keyboard) c_->keyboard->releaseKey();
    session_.shutDown();
}

int CConverterDlg::spectrumClientHeight() const { return c_->spectrum->clientSize().height(); }

bool CConverterDlg::initDialog() {
    // A device that fails at start says so once the window is there.
    starting_ = true;
    const struct Started {
        bool& flag;
        ~Started() { flag = false; }
    } started{starting_};
    // The player and the settings: the session starts the engine with the
    // spectrum display's client height as its amplitude scale.
    if (const uint32_t code = session_.start(spectrumClientHeight()); code != 0) {
        starting_ = false;  // no window will follow
        showError("Error for allocating buffers.");
        return false;
    }
    updateControls();
    showSettings();
    connectHandlers();
    c_->keyboard->redraw();
    c_->equalizer->redrawAll();
    c_->filter->redrawAll();
    c_->harmonicModel->redrawAll();
    c_->responseCurve->redraw();

    // The devices: the MIDI Out list opens its device, the Wave In list
    // starts capture when "Start Wave In" says so.
    session_.startDevices();
    fillWaveInList();
    c_->spectrum->redraw();
    timer_.start();
    updateControls();
    return true;
}

void CConverterDlg::fillWaveInList() {
    deviceListsChanged();
    c_->waveIn->setState(session_.capture().waveInButtonOn() ? 1 : 0);
}

// The controls show the settings the session loaded; their change
// notifications are ignored meanwhile.
void CConverterDlg::showSettings() {
    loadingSettings_ = true;
    Controls& c = *c_;
    const SettingsModel& s = session_.settings();
    const WindowSettings& w = session_.window();
    const std::vector<QObject*> quiet = {c.tune,          c.gate,           c.sensitivity,
                                         c.selectivity,   c.sharpness,      c.volume,
                                         c.transpose,     c.channelList,    c.instrumentList,
                                         c.autoTune,      c.minimalDuration};
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    for (QObject* o : quiet) blocks.push_back(std::make_unique<QSignalBlocker>(o));

    c.tune->setValue(s.tunePosition);
    c.sensitivity->setValue(s.sensitivityPosition);
    c.selectivity->setValue(s.selectivityPosition);
    c.sharpness->setValue(s.sharpnessPosition);
    c.gate->setValue(s.gatePosition);
    c.volume->setValue(s.volume);
    c.transpose->setValue(s.transpose);
    c.channelList->setCurrentIndex(s.midiChannel);
    c.instrumentList->setCurrentIndex(s.midiInstrument);
    c.autoTune->setChecked(s.autoTune != 0);
    (s.singleVoice ? c.singleVoice : c.poliphony)->setChecked(true);
    (s.floatingVolume ? c.floatingVolume : c.fixedVolume)->setChecked(true);
    c.minimalDuration->setText(s.minimalDurationMs == 0 ? QString() : QString::number(s.minimalDurationMs));
    showMidiDeviceBox(w.midiMustPlay != 0);
    showSpeakerBox(w.speakerMustPlay != 0);
    c.loop->setState(w.loop ? 1 : 0);
    {
        const QSignalBlocker quietAlign(c.alignOnsets);
        c.alignOnsets->setChecked(session_.recorder().alignOnsets());
        const QSignalBlocker quietLatency(c.lowLatency);
        c.lowLatency->setChecked(session_.lowLatency());
    }
    loadingSettings_ = false;
}

// --- Closing -------------------------------------------------------------------

void CConverterDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape never end the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CConverterDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    // A conversion is aborted first; the window closes once it has ended.
    if (session_.closeDuringConversion()) return;

    // A take in progress is kept, as the Record and Auto Record buttons keep it.
    if (session_.recording()) finishTake(true);
    if (session_.recordingArmed()) showRecordingResult(session_.disarmRecording(transportPosition()));
    updateControls();
    if (!askSaveRecord()) return;

    MidiStreamPlayer& player = session_.player();
    player.stop();
    player.finishStream();
    player.unloadFile();

    session_.window().loop = c_->loop->state();
    session_.saveProfile();
    event->accept();
}

bool CConverterDlg::askSaveRecord() {
    if (!session_.recorder().recordModified()) return true;
    const auto answer = QMessageBox::question(this, QString::fromLatin1(Title), QStringLiteral("Save MIDI Record?"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::No) return true;
    return saveRecord();
}

bool CConverterDlg::saveRecord() {
    if (const char* refusal = SmfWriter::checkDocument(session_.document())) {
        showError(refusal);
        return false;
    }
    WorkingFolders folders(session_.profile(), session_.profile().path().parent_path());
    const std::filesystem::path start = folders.startFolder(MidiFilesFolder) / (documentTitle_.toStdString() + ".mid");
    QFileDialog dialog(this, QString(), QString::fromStdString(start.string()),
                       QStringLiteral("MIDI File (*.mid);;RIFF MIDI File (*.rmi)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("mid"));
    const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    folders.remember(MidiFilesFolder, dialog.directory().absolutePath().toStdString());
    if (!confirmed) return false;

    const QString path = dialog.selectedFiles().front();
    documentPath_ = path;
    documentTitle_ = QFileInfo(path).completeBaseName();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SaveResult saved = session_.saveDocument(path.toStdString());
    QApplication::restoreOverrideCursor();
    if (!saved.ok) {
        showError(saved.message);
        return false;
    }
    return true;
}

// --- What the session asks of the window ------------------------------------------

template <typename F>
void CConverterDlg::onGuiThread(F&& f) {
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
}

template <typename F>
void CConverterDlg::showBox(F&& f) {
    if (starting_)
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
    else
        onGuiThread(std::forward<F>(f));
}

void CConverterDlg::showError(std::string_view text) {
    const QString message = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    showBox([this, message] { QMessageBox::critical(this, QString::fromLatin1(Title), message); });
}

void CConverterDlg::showErrorWithCause(std::string_view text, std::string_view detail) {
    const QString message = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    const QString cause = QString::fromUtf8(detail.data(), static_cast<int>(detail.size()));
    showBox([this, message, cause] {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(Title), message, QMessageBox::Ok, this);
        box.setInformativeText(cause);
        box.exec();
    });
}

void CConverterDlg::redrawSpectrum() {
    onGuiThread([this] { c_->spectrum->redraw(); });
}

void CConverterDlg::redrawKeyboard() {
    onGuiThread([this] { c_->keyboard->redraw(); });
}

void CConverterDlg::showWaveInButton(bool on) { c_->waveIn->setState(on ? 1 : 0); }

void CConverterDlg::showMidiDeviceBox(bool on) {
    QSignalBlocker block(c_->midiDeviceBox);
    c_->midiDeviceBox->setChecked(on);
    c_->midiDeviceBox->setIcon(
        QIcon(picturePixmap(on ? Picture::MidiDevice : Picture::MidiDeviceGrey, c_->midiDeviceBox->iconSize())));
}

void CConverterDlg::showSpeakerBox(bool on) {
    QSignalBlocker block(c_->speakerBox);
    c_->speakerBox->setChecked(on);
    c_->speakerBox->setIcon(
        QIcon(picturePixmap(on ? Picture::PcSpeaker : Picture::PcSpeakerGrey, c_->speakerBox->iconSize())));
}

void CConverterDlg::devicesMayHaveChanged() {
    // A plug-in brings several notices at once: one refresh answers them all.
    if (deviceRefreshQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            deviceRefreshQueued_ = false;
            session_.refreshDeviceLists();
        },
        Qt::QueuedConnection);
}

void CConverterDlg::deviceListsChanged() {
    const auto show = [](QComboBox* list, const DeviceList& devices) {
        QSignalBlocker block(list);
        QStringList names;
        for (const std::string& name : devices.names) names << QString::fromStdString(name);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
        if (shown != names) {
            list->clear();
            list->addItems(names);
        }
        list->setCurrentIndex(devices.selected);
    };
    show(c_->midiOutList, session_.midiOutList());
    show(c_->waveInList, session_.waveInList());
}

bool CConverterDlg::stopTimer() {
    // While a conversion runs the worker publishes and this thread draws the
    // latest values at its own pace.
    timer_.stop();
    conversionTimer_.start();
    return true;
}

void CConverterDlg::startTimer() {
    onGuiThread([this] {
        conversionTimer_.stop();
        conversionDisplayStep();
        timer_.start();
    });
}

void CConverterDlg::conversionStateChanged(bool converting) {
    onGuiThread([this, converting] {
        c_->waveFile->setState(converting ? 1 : 0);
        if (!converting) {
            // The recording is the document now, ready to play and save.
            MidiStreamPlayer& player = session_.player();
            lengthMs_ = player.state() == PlayerState::Closed ? 0 : player.ticksToMs(player.lengthTicks());
            positionMs_ = lengthMs_;
            showLength();
            showPosition(false);
            QSignalBlocker block(c_->position);
            c_->position->setValue(c_->position->maximum());
            c_->sliderPos = c_->position->maximum();
        }
        updateControls();
    });
}

void CConverterDlg::conversionLength(int32_t lengthMs) {
    conversionLengthMs_ = lengthMs;
    onGuiThread([this, lengthMs] {
        lengthMs_ = static_cast<uint32_t>(std::max(lengthMs, 0));
        showLength();
    });
}

void CConverterDlg::closeAfterConversion() {
    onGuiThread([this] { close(); });
}

void CConverterDlg::playerMessage(uint32_t message) {
    onGuiThread([this, message] {
        switch (message) {
            case PlayerEndMessage: onPlaybackEnded(); return;
            case PlayerStreamFailedMessage: onPlaybackFailed("Playback of MIDI file stopped: the MIDI device failed"); return;
            case PlayerMoveFailedMessage: onPlaybackFailed("Preroll of MIDI file failed"); return;
            default: break;
        }
        showPosition(false);
        // A move beyond the end leaves the player stopped: live notes get the device back.
        session_.output().openMidiOut();
        updateControls();
    });
}

void CConverterDlg::armedRecordingStarted() {
    onGuiThread([this] {
        if (session_.player().state() == PlayerState::Paused) session_.player().resume();
        showPosition(true);
        updateControls();
    });
}

void CConverterDlg::autoTuneMoved(int target) {
    onGuiThread([this, target] {
        // The engine has applied the tune already; the slider follows.
        QSignalBlocker block(c_->tune);
        c_->tune->setValue(target);
        tuneStep();
    });
}

void CConverterDlg::captureDeviceLost() {
    onGuiThread([this] { session_.captureDeviceLost(); });
}

}  // namespace reviv
