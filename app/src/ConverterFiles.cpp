// The window's files: the audio file to convert, settings files and the
// equalizer, harmonic model and filter files, each dialog starting in its
// remembered working folder.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSlider>
#include <QStandardPaths>
#include <QStringList>

#include "app/CConverterDlg.h"
#include <QPushButton>
#include "app/ConverterControls.h"
#include "controls/CEqualizerCtrl.h"
#include "controls/CFilterCtrl.h"
#include "controls/CHarmonicModelCtrl.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/CResponseCurveCtrl.h"
#include "controls/CSpectrumCtrl.h"
#include "controls/CStateButton.h"
#include "controls/CTimeCtrl.h"
#include "session/AudioFiles.h"
#include "session/PrintableText.h"
#include "session/Session.h"
#include "settings/Profile.h"
#include "settings/Presets.h"
#include "settings/ProfileLocation.h"
#include "settings/WorkingFolders.h"

namespace reviv {

namespace {

// The Wave File button's filters: every audio file a decoder reads first,
// so that none is hidden, then the WAV files alone and anything.
QString waveFileFilters() {
    QStringList patterns;
    for (const std::string_view ext : audioFileExtensions())
        patterns << QStringLiteral("*.") + QString::fromLatin1(ext.data(), static_cast<int>(ext.size()));
    return QStringLiteral("Audio Files (") + patterns.join(QLatin1Char(' ')) +
           QStringLiteral(");;Wave Files (*.wav);;All Files (*)");
}

}  // namespace

QString CConverterDlg::startFolder(const FolderKey& folder) {
    WorkingFolders folders(session_.profile(), session_.profile().path().parent_path());
    // Audio and MIDI files are the user's own: until a dialog for them has
    // been used (or when its folder is gone), they start in the user's music
    // folder (else the home folder), not in an empty folder beside the profile.
    if (folder.key == WaveFilesFolder.key || folder.key == MidiFilesFolder.key) {
        if (const auto remembered = folders.rememberedFolder(folder); !remembered.empty())
            return QString::fromStdString(remembered.string());
        const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
    }
    return QString::fromStdString(folders.startFolder(folder).string());
}

QString CConverterDlg::browse(const FolderKey& folder, bool save, const QString& filter, const QString& suffix,
                              const QString& name, const QString& startIn) {
    WorkingFolders folders(session_.profile(), session_.profile().path().parent_path());
    const QString start = startIn.isEmpty() ? startFolder(folder) : startIn;
    QFileDialog dialog(this, QString(), start, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a missing file is reported by the reader
    dialog.setDefaultSuffix(suffix);
    if (!name.isEmpty()) dialog.selectFile(name);
    const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The folder of the file taken (however it was named: typed or picked),
    // else the one the dialog was left in.
    const QString ended =
        confirmed ? QFileInfo(dialog.selectedFiles().front()).absolutePath() : dialog.directory().absolutePath();
    if (startIn.isEmpty() || QDir(ended) != QDir(startIn)) folders.remember(folder, ended.toStdString());
    return confirmed ? dialog.selectedFiles().front() : QString();
}

void CConverterDlg::connectFiles() {
    Controls& c = *c_;
    connect(c.waveFile, &QPushButton::clicked, this, [this] { onWaveFile(); });
    connect(c.openSettings, &QPushButton::clicked, this, [this] { onOpenSettings(); });
    setUpPresetMenu();
    connect(c.saveSettings, &QPushButton::clicked, this, [this] { onSaveSettings(); });
}

// --- Conversion ------------------------------------------------------------------------

void CConverterDlg::onWaveFile() {
    const SessionState state = session_.state();
    if (state.converting) {
        session_.abortConversion();
        return;
    }
    if (state.recording || state.recordingArmed) return;
    if (!askSaveRecord()) return;
    const QString path = browse(WaveFilesFolder, false, waveFileFilters(), QStringLiteral("wav"));
    if (path.isEmpty()) return;
    // The session closes the document, stops the timer and capture, resets
    // the analysis and starts the worker; its end makes the recording the
    // document.
    session_.convert(path.toStdString());
}

// --- Settings files ---------------------------------------------------------------------

void CConverterDlg::onOpenSettings() {
    // While the user's own folder holds no settings file, the dialog starts
    // among the shipped presets.
    QString startIn;
    {
        WorkingFolders folders(session_.profile(), session_.profile().path().parent_path());
        if (!holdsSettingsFiles(folders.startFolder(SettingsFilesFolder)))
            if (const auto presets = presetFolderOf(runningProgramFolder()))
                startIn = QString::fromStdString(presets->string());
    }
    const QString path = browse(SettingsFilesFolder, false, QStringLiteral("Settings File (*.stx)"),
                                QStringLiteral("stx"), {}, startIn);
    if (path.isEmpty()) return;
    applySettingsFile(path);
}

void CConverterDlg::applySettingsFile(const QString& path) {
    session_.openSettingsFile(Profile(path.toStdString()));
}

void CConverterDlg::onSaveSettings() {
    const QString path =
        browse(SettingsFilesFolder, true, QStringLiteral("Settings File (*.stx)"), QStringLiteral("stx"));
    if (path.isEmpty()) return;
    Profile file(path.toStdString());
    if (const WriteResult saved = session_.saveSettingsFile(file); !saved)
        showMessage("Can't save settings file " + printable(path.toStdString()), saved.reason);
}

// --- Equalizer, harmonic model and filter files --------------------------------------------

namespace {

struct ParameterDialog {
    const FolderKey* folder;
    const char* filter;
    const char* suffix;
    const char* openFailed;
    const char* saveFailed;
};

const ParameterDialog& dialogOf(ParameterFile kind) {
    static const ParameterDialog dialogs[] = {
        {&EqualizersFolder, "Equalizer Files (*.equ)", "equ", "Can't open equalizer file ",
         "Can't open for saving equalizer file "},
        {&HarmonicModelsFolder, "Harmonic Model Files (*.hrm)", "hrm", "Can't open harmonic model file ",
         "Can't open for saving harmonic model file "},
        {&FiltersFolder, "Filter Files (*.flt)", "flt", "Can't open filter file ",
         "Can't open for saving filter file "},
    };
    return dialogs[static_cast<int>(kind)];
}

}  // namespace

void CConverterDlg::openParameterFile(ParameterFile kind) {
    const ParameterDialog& k = dialogOf(kind);
    const QString path = browse(*k.folder, false, QString::fromLatin1(k.filter), QString::fromLatin1(k.suffix));
    if (path.isEmpty()) return;
    if (!session_.readParameterFile(kind, path.toStdString()))
        openMessage(QMessageBox::NoIcon, MessageTopic::General, QString::fromLatin1(k.openFailed) + path);
}

void CConverterDlg::saveParameterFile(ParameterFile kind) {
    const ParameterDialog& k = dialogOf(kind);
    const QString path = browse(*k.folder, true, QString::fromLatin1(k.filter), QString::fromLatin1(k.suffix));
    if (path.isEmpty()) return;
    if (!session_.writeParameterFile(kind, path.toStdString()))
        openMessage(QMessageBox::NoIcon, MessageTopic::General, QString::fromLatin1(k.saveFailed) + path);
}

}  // namespace reviv
