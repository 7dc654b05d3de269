// The handlers of the analysis controls: sliders, method and volume radios,
// Auto Tune, Minimal Duration, the editors' popup commands, and the small
// buttons (mixer, MIDI Editor, About, instruments).
#include <QAction>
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
#include "session/Session.h"

namespace reviv {

// Routes each analysis control to a Session setter or to a handler below. Every connection has
// this as its context, so none outlives the dialog.
void CConverterDlg::connectAnalysis() {
    Controls& c = *c_;
    connect(c.tune, &QSlider::valueChanged, this, [this] { tuneStep(); });
    // The casts give the braced list one element type, QSlider*, since selectivity and sharpness
    // are CHighlightSlider pointers.
    for (QSlider* s : {c.gate, c.sensitivity, static_cast<QSlider*>(c.selectivity), static_cast<QSlider*>(c.sharpness)})
        connect(s, &QSlider::valueChanged, this, [this] { verticalSliderSteps(); });
    for (CHighlightSlider* s : {c.selectivity, c.sharpness}) {
        // While the selectivity or sharpness slider signals a highlight, the response curve draws
        // highlighted, and it stops when the matching end signal arrives.
        connect(s, &CHighlightSlider::beginCurveHighlight, this, [this] { c_->responseCurve->setHighlight(true); });
        connect(s, &CHighlightSlider::endCurveHighlight, this, [this] { c_->responseCurve->setHighlight(false); });
    }
    connect(c.singleVoice, &QRadioButton::clicked, this, [this] { session_.setSingleVoice(true); });
    connect(c.poliphony, &QRadioButton::clicked, this, [this] { session_.setSingleVoice(false); });
    connect(c.fixedVolume, &QRadioButton::clicked, this, [this] { session_.setFloatingVolume(false); });
    connect(c.floatingVolume, &QRadioButton::clicked, this, [this] { session_.setFloatingVolume(true); });
    // clicked carries the button's checked state, so Auto Tune acts as an on/off toggle.
    connect(c.autoTune, &QPushButton::clicked, this, [this](bool checked) { session_.setAutoTune(checked); });
    connect(c.minimalDuration, &QLineEdit::textChanged, this, [this](const QString& t) { onMinimalDurationEdited(t); });
    connect(c.mixer, &QPushButton::clicked, this, [this] { onMixer(); });
    connect(c.midiEditor, &QPushButton::clicked, this, [this] { onMidiEditor(); });
    connect(c.about, &QPushButton::clicked, this, [this] { onAbout(); });
    connect(c.instruments, &QPushButton::clicked, this, [this] { onInstrumentsDialog(); });
    connect(c.alignOnsets, &QAction::toggled, this, [this](bool on) { session_.setAlignOnsets(on); });
    connect(c.lowLatency, &QAction::toggled, this, [this](bool on) { session_.setLowLatency(on); });
    connect(c.pitchBend, &QAction::toggled, this, [this](bool on) { session_.setPitchBend(on); });

    // Popups of the editors.
    connect(c.equalizer, &CEqualizerCtrl::popupRequested, this, [this](QPoint at) { c_->equalizerMenu->exec(at); });
    connect(c.harmonicModel, &CHarmonicModelCtrl::popupRequested, this,
            [this](QPoint at) { c_->harmonicsMenu->exec(at); });
    connect(c.filter, &CFilterCtrl::popupRequested, this, [this](QPoint at) { c_->filterMenu->exec(at); });
}

void CConverterDlg::tuneStep() { session_.setTunePosition(c_->tune->value()); }

void CConverterDlg::verticalSliderSteps() {
    // All four detector values go to the session in one call. The session reports which views
    // depend on what changed, and only those are redrawn.
    const Session::SliderRedraw redraw = session_.setDetectorSliders(
        c_->sensitivity->value(), c_->selectivity->value(), c_->sharpness->value(), c_->gate->value());
    if (redraw.responseCurve) c_->responseCurve->redraw();
    if (redraw.gateLine) c_->spectrum->drawGateLine();
}

void CConverterDlg::onMinimalDurationEdited(const QString& text) {
    // The edit is checked against the current setting. A valid value is stored, and replaceText,
    // when present, puts corrected text back into the field.
    const MinimalDurationEdit edit = minimalDurationEdit(text.toStdString(), session_.settings().minimalDurationMs);
    if (edit.acceptedMs) session_.setMinimalDuration(*edit.acceptedMs);
    if (edit.replaceText) {
        // Blocking signals stops setText from emitting textChanged and running this handler again
        // on its own output.
        QSignalBlocker block(c_->minimalDuration);
        c_->minimalDuration->setText(QString::fromStdString(*edit.replaceText));
    }
}

// The desktop's sound mixer, as the button's tooltip names it.
void CConverterDlg::onMixer() {
    const DesktopMixer mixer = findDesktopMixer();
    // A successful start returns at once. An empty program name means no mixer was found, so
    // nothing is started.
    if (!mixer.program.isEmpty() && QProcess::startDetached(mixer.program, mixer.arguments)) return;
    // The line under it says what was tried: the program found, or the
    // mixers looked for on the search path.
    const QString cause = mixer.program.isEmpty()
                              ? QStringLiteral("None of these was found on the search path: ") +
                                    desktopMixerNames().join(QStringLiteral(", ")) + QLatin1Char('.')
                              : mixer.program + QStringLiteral(" could not be started.");
    // The heading names the mixer, and cause gives the detail.
    showMessage(("Attempt to run " + mixer.name + " failed").toStdString(), cause.toStdString());
}

// The document in the desktop's program for MIDI files: a copy in a
// temporary file, so that the document and its save state stay as they are.
void CConverterDlg::onMidiEditor() {
    const auto tell = [this](const QString& text) {
        openMessage(QMessageBox::Information, MessageTopic::General, text);
    };
    // A non-null refusal means the session has no document to save, so no temporary file is made.
    if (session_.documentRefusal() != nullptr) {
        tell(QStringLiteral("The document is empty: record, convert or open something, then the MIDI Editor "
                            "button opens it in the desktop's program for MIDI files."));
        return;
    }
    // Checked before any file is written, so a desktop with no MIDI handler leaves no stray copy
    // behind.
    if (defaultMidiProgram().isEmpty()) {
        tell(QStringLiteral("No program for MIDI files is set up on this desktop (none is the default for "
                            "audio/midi), so the document cannot be opened in one."));
        return;
    }
    const QString named = QString::fromStdString(session_.state().documentTitle);
    const QString title = named.isEmpty() ? QStringLiteral("Untitled") : named;
    // QTemporaryFile replaces XXXXXX with unique characters. An untitled document gives a name
    // such as Untitled-ab12cd.mid in the temp folder.
    QTemporaryFile copy(QDir::temp().filePath(title + QStringLiteral("-XXXXXX.mid")));
    copy.setAutoRemove(false);  // the editor opens it after this returns
    if (!copy.open()) {
        showMessage(("Can't open file for saving: " + copy.fileTemplate()).toStdString(), {});
        return;
    }
    // The unique name is read before close, and the file is closed so that saveCopy can write that
    // path itself.
    const QString path = copy.fileName();
    copy.close();
    const SaveResult saved = session_.saveCopy(path.toStdString());
    if (!saved.ok) {
        showMessage(saved.message, {});
        return;
    }
    // The copy is kept even when the launch fails, since auto-remove was switched off.
    if (!openWithDesktop(path)) tell(QStringLiteral("The desktop's program for MIDI files could not be started."));
}

void CConverterDlg::onAbout() {
    CAboutDlg about(this);
    about.exec();
}

// The dialog runs modally, starting on the combo box's current entry and listing its texts. Each
// row change sets the combo box's index at once, so closing the dialog only ends the browsing.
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

void CConverterDlg::onMenuCommand(MenuCommand command) {
    // The editor commands act on the control directly. Open and Save go through the file dialog of
    // each kind's own folder, and failures are reported there.
    switch (command) {
        case MenuCommand::EqualizerSmooth: c_->equalizer->smooth(); break;
        case MenuCommand::EqualizerReset: c_->equalizer->reset(); break;
        case MenuCommand::EqualizerOpen: openParameterFile(ParameterFile::Equalizer); break;
        case MenuCommand::EqualizerSave: saveParameterFile(ParameterFile::Equalizer); break;
        case MenuCommand::HarmonicsReset: c_->harmonicModel->reset(); break;
        case MenuCommand::HarmonicsOpen: openParameterFile(ParameterFile::HarmonicModel); break;
        case MenuCommand::HarmonicsSave: saveParameterFile(ParameterFile::HarmonicModel); break;
        case MenuCommand::FilterReset: c_->filter->reset(); break;
        case MenuCommand::FilterClear: c_->filter->clear(); break;
        case MenuCommand::FilterOpen: openParameterFile(ParameterFile::Filter); break;
        case MenuCommand::FilterSave: saveParameterFile(ParameterFile::Filter); break;
    }
}

}  // namespace reviv
