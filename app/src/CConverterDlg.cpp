// The main window's life: start-up in its fixed order, the close request,
// and the release of the devices when it goes.
#include "app/CConverterDlg.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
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
#include "app/WindowMessage.h"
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
#include "session/OutputGuard.h"
#include "session/PrintableText.h"
#include "session/Session.h"
#include "session/SessionDevices.h"
#include "settings/Profile.h"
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
    if (!session_.start()) {
        starting_ = false;  // no window will follow
        showMessage("Error for allocating buffers.", {});
        return false;
    }
    render();
    showSettings();
    connectAnalysis();
    connectTransport();
    connectFiles();
    connectDevices();
    redrawAnalysis();

    // The devices: the MIDI Out list opens its device, the Wave In list
    // starts capture when "Start Wave In" says so.
    session_.startDevices();
    render();
    c_->spectrum->redraw();
    timer_.start();
    return true;
}

void CConverterDlg::redrawAnalysis() {
    c_->keyboard->redraw();
    c_->spectrum->redraw();
    c_->responseCurve->redraw();
    c_->equalizer->redrawAll();
    c_->filter->redrawAll();
    c_->harmonicModel->redrawAll();
}

// The controls show the session's analysis values; their change
// notifications are blocked meanwhile.
void CConverterDlg::showSettings() {
    Controls& c = *c_;
    const SettingsModel s = session_.settings();
    const SessionState state = session_.state();
    const std::vector<QObject*> quiet = {c.tune,        c.gate,           c.sensitivity,    c.selectivity,
                                         c.sharpness,   c.volume,         c.transpose,      c.channelList,
                                         c.instrumentList, c.autoTune,    c.minimalDuration, c.alignOnsets,
                                         c.lowLatency,  c.pitchBend};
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
    // The automatic analysis hears as many voices as sound: the method is
    // kept for the analysis as the controls set it, and rests meanwhile.
    const QString methodTip =
        s.automatic != 0 ? QStringLiteral("The automatic analysis hears as many voices as sound: one, or a chord")
                         : QString();
    for (QRadioButton* method : {c.singleVoice, c.poliphony}) {
        method->setEnabled(s.automatic == 0);
        method->setToolTip(methodTip);
    }
    (s.floatingVolume ? c.floatingVolume : c.fixedVolume)->setChecked(true);
    c.minimalDuration->setText(s.minimalDurationMs == 0 ? QString() : QString::number(s.minimalDurationMs));
    c.alignOnsets->setChecked(state.alignOnsets);
    c.lowLatency->setChecked(s.lowLatency != 0);
    c.pitchBend->setChecked(s.pitchBend != 0);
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
    session_.endTakes();
    if (!askSaveRecord()) return;
    if (const WriteResult saved = session_.close(); !saved) {
        // The window goes all the same; the user learns that its settings
        // were not kept, and why.
        const WindowMessage shown =
            windowMessage("Can't save the settings in " + printable(session_.profile().path().string()), saved.reason);
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(Title), shown.text, QMessageBox::Ok, this);
        box.setInformativeText(shown.cause);
        box.exec();
    }
    // Messages still open go with the window, so that the program ends.
    closeMessages(std::nullopt);
    event->accept();
}

bool CConverterDlg::askSaveRecord() {
    if (!session_.state().recordModified) return true;
    const auto answer = QMessageBox::question(this, QString::fromLatin1(Title), QStringLiteral("Save MIDI Record?"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::No) return true;
    return saveRecord();
}

bool CConverterDlg::saveRecord() {
    if (const char* refusal = session_.documentRefusal()) {
        showMessage(refusal, {});
        return false;
    }
    // Beside the file the document came from (the audio file it was
    // converted from, the MIDI file opened), else where MIDI files went last.
    const SessionState state = session_.state();
    const QString folder = !state.documentFolder.empty() && QFileInfo(QString::fromStdString(state.documentFolder)).isDir()
                               ? QString::fromStdString(state.documentFolder)
                               : startFolder(MidiFilesFolder);
    const QString path = browse(MidiFilesFolder, true, QStringLiteral("MIDI File (*.mid);;RIFF MIDI File (*.rmi)"),
                                QStringLiteral("mid"), QString::fromStdString(state.documentTitle + ".mid"), folder);
    if (path.isEmpty()) return false;
    WorkingFolders(session_.profile(), session_.profile().path().parent_path())
        .remember(MidiFilesFolder, QFileInfo(path).absolutePath().toStdString());

    // The dialog asked before replacing a MIDI file; anything else there (an
    // audio file, a settings file, a link to one or to nothing) stays.
    const std::string target = path.toStdString();
    if (const OutputCheck check = checkOutput(target, KeptFiles({{session_.profile().path().string(),
                                                                  "the program's settings file"}}));
        check.state == OutputState::Refused) {
        showMessage("The record was not saved.", printable(target) + " " + check.reason);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SaveResult saved = session_.saveDocument(path.toStdString());
    QApplication::restoreOverrideCursor();
    if (!saved.ok) {
        showMessage(saved.message, {});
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

void CConverterDlg::showMessage(std::string_view text, std::string_view detail) {
    showDeviceMessage(MessageTopic::General, text, detail);
}

// A message box that does not hold the window: the window can still be used
// and closed while it is open, a box about a device closes itself when the
// device recovers, and the same message is not stacked twice.
void CConverterDlg::showDeviceMessage(MessageTopic topic, std::string_view text, std::string_view detail) {
    const WindowMessage shown = windowMessage(text, detail);
    showBox([this, topic, shown] { openMessage(QMessageBox::Critical, topic, shown.text, shown.cause); });
}

void CConverterDlg::openMessage(QMessageBox::Icon icon, MessageTopic topic, const QString& text, const QString& cause) {
    for (QMessageBox* open : findChildren<QMessageBox*>(QString(), Qt::FindDirectChildrenOnly))
        if (open->isVisible() && open->text() == text && open->informativeText() == cause) {
            open->raise();
            return;
        }
    auto* box = new QMessageBox(icon, QString::fromLatin1(Title), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setProperty(MessageTopicProperty, static_cast<int>(topic));
    if (!cause.isEmpty()) box->setInformativeText(cause);
    box->show();
}

void CConverterDlg::closeMessages(std::optional<MessageTopic> topic) {
    for (QMessageBox* box : findChildren<QMessageBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant t = box->property(MessageTopicProperty);
        if (!t.isValid()) continue;  // a question the user is answering
        if (!topic || t.toInt() == static_cast<int>(*topic)) box->close();
    }
}

void CConverterDlg::showMidiDeviceBox(bool on) {
    // Every drawing of the state comes here: the picture is made only when it changes.
    if (c_->midiDeviceBox->isChecked() == on && c_->midiDeviceBox->property("pictureOn") == QVariant(on)) return;
    c_->midiDeviceBox->setProperty("pictureOn", on);
    QSignalBlocker block(c_->midiDeviceBox);
    c_->midiDeviceBox->setChecked(on);
    c_->midiDeviceBox->setIcon(
        QIcon(picturePixmap(on ? Picture::MidiDevice : Picture::MidiDeviceGrey, c_->midiDeviceBox->iconSize())));
}

void CConverterDlg::showSpeakerBox(bool on) {
    if (c_->speakerBox->isChecked() == on && c_->speakerBox->property("pictureOn") == QVariant(on)) return;
    c_->speakerBox->setProperty("pictureOn", on);
    QSignalBlocker block(c_->speakerBox);
    c_->speakerBox->setChecked(on);
    c_->speakerBox->setIcon(
        QIcon(picturePixmap(on ? Picture::PcSpeaker : Picture::PcSpeakerGrey, c_->speakerBox->iconSize())));
}

void CConverterDlg::post(const SessionTask& task) {
    QMetaObject::invokeMethod(this, [this, task] { session_.run(task); }, Qt::QueuedConnection);
}

void CConverterDlg::sessionEvent(SessionEvent event) {
    switch (event) {
        case SessionEvent::StateChanged:
            if (QThread::currentThread() == thread()) {
                render();
            } else if (!renderQueued_.exchange(true)) {
                // Several changes from another thread are drawn at once.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        renderQueued_ = false;
                        render();
                    },
                    Qt::QueuedConnection);
            }
            return;
        case SessionEvent::AnalysisChanged:
            showSettings();
            redrawAnalysis();
            showActiveAnalysis();
            return;
        case SessionEvent::TuneMoved: {
            QSignalBlocker block(c_->tune);
            c_->tune->setValue(session_.tunePosition());
            return;
        }
        case SessionEvent::SpectrumChanged: onGuiThread([this] { c_->spectrum->redraw(); }); return;
        case SessionEvent::KeyboardChanged: onGuiThread([this] { c_->keyboard->redraw(); }); return;
        case SessionEvent::ConversionStarted:
            // While a conversion runs the worker publishes and this thread
            // draws the latest values at its own pace.
            timer_.stop();
            conversionTimer_.start();
            c_->waveFile->setState(1);
            render();
            return;
        case SessionEvent::ConversionProgress: return;
        case SessionEvent::ConversionEnded: onGuiThread([this] { onConversionEnded(); }); return;
        case SessionEvent::ConversionEndedForClose: onGuiThread([this] { close(); }); return;
        case SessionEvent::CaptureRecovered: closeMessages(MessageTopic::Capture); return;
        case SessionEvent::OutputRecovered: closeMessages(MessageTopic::Output); return;
    }
}

void CConverterDlg::onConversionEnded() {
    conversionTimer_.stop();
    conversionDisplayStep();
    timer_.start();
    c_->waveFile->setState(0);
    // The recording is the document now, ready to play and save.
    session_.conversionEnded();
    render();
}

}  // namespace reviv
