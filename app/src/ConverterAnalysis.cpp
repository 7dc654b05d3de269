// The handlers of the analysis controls: sliders, method and volume radios,
// Auto Tune, Minimal Duration, the editors' popup commands, and the small
// buttons (mixer, MIDI Editor, About, instruments).
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryFile>

#include "app/CAboutDlg.h"
#include "app/CConverterDlg.h"
#include "app/CInstrumentsDlg.h"
#include "app/ConverterControls.h"
#include "app/DesktopPrograms.h"
#include "app/MinimalDurationText.h"
#include "controls/CEqualizerCtrl.h"
#include "controls/CFilterCtrl.h"
#include "controls/CHarmonicModelCtrl.h"
#include "controls/CHighlightSlider.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/CResponseCurveCtrl.h"
#include "controls/CSpectrumCtrl.h"
#include "midi/SmfWriter.h"
#include "session/Session.h"

namespace reviv {

void CConverterDlg::tuneStep() { session_.detector().setTunePosition(c_->tune->value()); }

// Any vertical slider's movement runs the four steps; only the one whose
// position changed acts.
void CConverterDlg::verticalSliderSteps() {
    NoteDetector& d = session_.detector();
    d.setSensitivityPosition(c_->sensitivity->value());
    if (d.setSelectivityPosition(c_->selectivity->value())) c_->responseCurve->redraw();
    if (d.setSharpnessPosition(c_->sharpness->value())) c_->responseCurve->redraw();
    if (d.setGatePosition(c_->gate->value())) c_->spectrum->drawGateLine();
}

void CConverterDlg::onMethod(bool singleVoice) {
    session_.allNotesOff();
    session_.detector().setMethod(singleVoice);  // also forgets the detected notes and the voice
    session_.settings().singleVoice = singleVoice ? 1 : 0;
}

void CConverterDlg::onVolumeMode(bool floating) {
    session_.settings().floatingVolume = floating ? 1 : 0;
    session_.recorder().setFloatingVolume(floating);
}

void CConverterDlg::onAutoTune(bool checked) {
    NoteDetector& d = session_.detector();
    d.resetAutoTune();
    d.setAutoTune(checked);
}

void CConverterDlg::onMinimalDurationEdited(const QString& text) {
    const MinimalDurationEdit edit =
        minimalDurationEdit(text.toStdString(), session_.settings().minimalDurationMs);
    if (edit.acceptedMs) {
        session_.settings().minimalDurationMs = *edit.acceptedMs;
        session_.recorder().setMinimalDuration(*edit.acceptedMs);
    }
    if (edit.replaceText) {
        QSignalBlocker block(c_->minimalDuration);
        c_->minimalDuration->setText(QString::fromStdString(*edit.replaceText));
    }
}

// The desktop's sound mixer, as the button's tooltip names it.
void CConverterDlg::onMixer() {
    const DesktopMixer mixer = findDesktopMixer();
    if (!mixer.program.isEmpty() && QProcess::startDetached(mixer.program, mixer.arguments)) return;
    showError(("Attempt to run " + mixer.name + " failed").toStdString());
}

// The document in the desktop's program for MIDI files: a copy in a
// temporary file, so that the document and its save state stay as they are.
void CConverterDlg::onMidiEditor() {
    const auto tell = [this](const QString& text) {
        QMessageBox box(QMessageBox::Information, QString::fromLatin1(Title), text, QMessageBox::Ok, this);
        box.exec();
    };
    if (SmfWriter::checkDocument(session_.document()) != nullptr) {
        tell(QStringLiteral("The document is empty: record, convert or open something, then the MIDI Editor "
                            "button opens it in the desktop's program for MIDI files."));
        return;
    }
    if (defaultMidiProgram().isEmpty()) {
        tell(QStringLiteral("No program for MIDI files is set up on this desktop (none is the default for "
                            "audio/midi), so the document cannot be opened in one."));
        return;
    }
    const QString title = documentTitle_.isEmpty() ? QStringLiteral("Untitled") : documentTitle_;
    QTemporaryFile copy(QDir::temp().filePath(title + QStringLiteral("-XXXXXX.mid")));
    copy.setAutoRemove(false);  // the editor opens it after this returns
    if (!copy.open()) {
        showError(("Can't open file for saving: " + copy.fileTemplate()).toStdString());
        return;
    }
    const QString path = copy.fileName();
    copy.close();
    const SaveResult saved = session_.saveCopy(path.toStdString());
    if (!saved.ok) {
        showError(saved.message);
        return;
    }
    if (!openWithDesktop(path)) tell(QStringLiteral("The desktop's program for MIDI files could not be started."));
}

void CConverterDlg::onAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CConverterDlg::onInstrumentsDialog() {
    QComboBox* list = c_->instrumentList;
    CInstrumentsDlg dialog(
        list->currentIndex(),
        [this, list](int index) {
            list->setCurrentIndex(index);  // runs the list's own change handler
        },
        list, this);
    dialog.exec();
}

// --- Popup commands ---------------------------------------------------------------

void CConverterDlg::onEqualizerCommand(int id) {
    switch (id) {
        case 32813: c_->equalizer->smooth(); break;
        case 32791: c_->equalizer->reset(); break;
        case 32793: openParameterFile(0); break;
        case 32796: saveParameterFile(0); break;
        default: break;
    }
}

void CConverterDlg::onHarmonicsCommand(int id) {
    switch (id) {
        case 32792: c_->harmonicModel->reset(); break;
        case 32794: openParameterFile(1); break;
        case 32797: saveParameterFile(1); break;
        default: break;
    }
}

void CConverterDlg::onFilterCommand(int id) {
    switch (id) {
        case 32790: c_->filter->reset(); break;
        case 32812: c_->filter->clear(); break;
        case 32795: openParameterFile(2); break;
        case 32798: saveParameterFile(2); break;
        default: break;
    }
}

}  // namespace reviv
