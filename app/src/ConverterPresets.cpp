// The shipped presets in the window: a right click on Open Settings lists
// them, the automatic analysis ("Auto", the recommended one) first, and
// opens the one chosen as Open Settings opens a file. The analysis list
// under the transport shows which of them the settings in use are, and
// applies the one picked there.
#include <QAction>
#include <QComboBox>
#include <QPushButton>

#include "app/CConverterDlg.h"
#include "app/ConverterControls.h"
#include "app/FullNames.h"
#include "controls/CStateButton.h"
#include "settings/Presets.h"
#include "settings/ProfileLocation.h"
#include "settings/SettingsIo.h"
#include "session/Session.h"

namespace reviv {

namespace {

QString presetLabel(const std::string& name) {
    if (name == AutoPresetName) return QStringLiteral("Auto (any voice, any level)");
    QString label = QString::fromStdString(name);
    if (!label.isEmpty()) label[0] = label[0].toUpper();
    return label;
}

}  // namespace

void CConverterDlg::setUpPresetMenu() {
    const std::filesystem::path program = runningProgramFolder();
    const std::vector<std::string> names = presetNames(program);
    setUpAnalysisList(names);
    if (names.empty()) return;
    QPushButton* button = c_->openSettings;
    button->setContextMenuPolicy(Qt::ActionsContextMenu);
    button->setToolTip(button->toolTip() + QStringLiteral(" (right click: presets, Auto recommended)"));
    for (const std::string& name : names) {
        auto* action = new QAction(presetLabel(name), this);
        connect(action, &QAction::triggered, this, [this, name] {
            if (const auto file = findPreset(name, runningProgramFolder()))
                applySettingsFile(QString::fromStdString(file->string()));
        });
        button->addAction(action);
    }
}

void CConverterDlg::setUpAnalysisList(const std::vector<std::string>& names) {
    Controls& c = *c_;
    for (const std::string& name : names)
        if (const auto file = findPreset(name, runningProgramFolder())) {
            c.presets.push_back({name, Profile(*file).read()});
            c.analysisList->addItem(presetLabel(name));
        }
    c.analysisList->addItem(QStringLiteral("Own settings"));
    showFullNames(c.analysisList);
    connect(c.analysisList, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || static_cast<size_t>(index) >= c_->presets.size()) {
            showActiveAnalysis();  // the own settings are what is in use already
            return;
        }
        if (const auto file = findPreset(c_->presets[static_cast<size_t>(index)].name, runningProgramFolder()))
            applySettingsFile(QString::fromStdString(file->string()));
        showActiveAnalysis();
    });
    showActiveAnalysis();
}

void CConverterDlg::showActiveAnalysis() {
    Controls& c = *c_;
    analysisTicks_ = 0;
    // A preset is in use when applying it again would change nothing.
    const SettingsModel current = session_.settings();
    int active = static_cast<int>(c.presets.size());
    for (size_t i = 0; i < c.presets.size(); ++i) {
        SettingsModel applied = current;
        loadSettings(c.presets[i].file, applied);
        if (applied == current) {
            active = static_cast<int>(i);
            break;
        }
    }
    if (c.analysisList->currentIndex() != active) {
        QSignalBlocker block(c.analysisList);
        c.analysisList->setCurrentIndex(active);
    }
    const QString shown = c.analysisList->currentText();
    c.analysisList->setToolTip(
        active < static_cast<int>(c.presets.size())
            ? QStringLiteral("The analysis in use: the preset %1. Pick another to use it.").arg(shown)
            : current.automatic != 0
                  ? QStringLiteral("The analysis in use: the automatic analysis with settings of your own. "
                                   "Pick a preset to use it.")
                  : QStringLiteral("The analysis in use: settings of your own. Pick a preset to use it."));
}

}  // namespace reviv
