// The shipped presets in the window: a right click on Open Settings lists
// them, the automatic analysis ("Auto", the recommended one) first, and
// opens the one chosen as Open Settings opens a file.
#include <QAction>
#include <QPushButton>

#include "app/CConverterDlg.h"
#include "app/ConverterControls.h"
#include "controls/CStateButton.h"
#include "settings/Presets.h"
#include "settings/ProfileLocation.h"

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

}  // namespace reviv
