// Grabs the program's windows into PNG files, to look at their layout:
//   reviv_dialog_shots OUTDIR  writes OUTDIR/main.png, about.png and instruments.png
// The main window runs on no devices with a profile of its own in OUTDIR.
#include "app/CAboutDlg.h"
#include "app/CConverterDlg.h"
#include "platform/NoDevices.h"
#include "session/SessionDevices.h"
#include "settings/Profile.h"
#include "app/CInstrumentsDlg.h"
#include "app/GmInstruments.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>

namespace {

bool grab(QWidget& dialog, const QString& file) {
    dialog.show();
    QApplication::processEvents();
    const bool saved = dialog.grab().save(file);
    if (!saved) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    dialog.hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reviv_dialog_shots OUTDIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);

    reviv::NoDevices devices;
    reviv::Profile profile((out + QStringLiteral("/Revivaruvivodi.cfg")).toStdString());
    reviv::CConverterDlg window({devices.waveIn, devices.midiOut, devices.streams, devices.speaker}, profile);
    if (!window.initDialog() || !grab(window, out + QStringLiteral("/main.png"))) return 1;

    reviv::CAboutDlg about;
    QComboBox instruments;
    instruments.addItems(reviv::gmInstruments());
    reviv::CInstrumentsDlg list(40, {}, &instruments);
    const bool ok = grab(about, out + QStringLiteral("/about.png")) &&
                    grab(list, out + QStringLiteral("/instruments.png"));
    return ok ? 0 : 1;
}
