// Grabs the program's small dialogs into PNG files, to look at their layout:
//   reviv_dialog_shots OUTDIR  writes OUTDIR/about.png and OUTDIR/instruments.png
#include "app/CAboutDlg.h"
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

    reviv::CAboutDlg about;
    QComboBox instruments;
    instruments.addItems(reviv::gmInstruments());
    reviv::CInstrumentsDlg list(40, {}, &instruments);
    const bool ok = grab(about, out + QStringLiteral("/about.png")) &&
                    grab(list, out + QStringLiteral("/instruments.png"));
    return ok ? 0 : 1;
}
