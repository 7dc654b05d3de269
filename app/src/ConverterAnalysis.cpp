// The handlers of the analysis controls: sliders, method and volume radios,
// Auto Tune, Minimal Duration, the editors' popup commands, and the small
// buttons (mixer, MIDI Editor, About, instruments).
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>

#include "app/CAboutDlg.h"
#include "app/CConverterDlg.h"
#include "app/CInstrumentsDlg.h"
#include "app/ConverterControls.h"
#include "app/MinimalDurationText.h"
#include "controls/CEqualizerCtrl.h"
#include "controls/CFilterCtrl.h"
#include "controls/CHarmonicModelCtrl.h"
#include "controls/CHighlightSlider.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/CResponseCurveCtrl.h"
#include "controls/CSpectrumCtrl.h"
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

// The desktop's sound mixer: the first of these found on the search path.
void CConverterDlg::onMixer() {
    static const char* const mixers[] = {"pavucontrol", "pavucontrol-qt", "pwvucontrol", "gnome-control-center"};
    for (const char* mixer : mixers) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(mixer));
        if (program.isEmpty()) continue;
        const QStringList args = QString::fromLatin1(mixer) == QStringLiteral("gnome-control-center")
                                     ? QStringList{QStringLiteral("sound")}
                                     : QStringList{};
        if (QProcess::startDetached(program, args)) return;
    }
    showError("Attempt to run Sndvol32.exe failed");
}

void CConverterDlg::onMidiEditor() {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(Title), QStringLiteral("UNDER CONSTRUCTION :)))"),
                    QMessageBox::Ok, this);
    box.exec();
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
