// Renders the application icon into the PNG sizes of the icon theme:
//   reviv_render_icon OUTDIR  writes OUTDIR/NxN/apps/revivaruvivodi.png
#include "resources/Pictures.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reviv_render_icon OUTDIR\n");
        return 2;
    }
    // The offscreen platform is chosen unless the caller set one, before QGuiApplication is built,
    // so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int side : reviv::IconSizes) {
        // %2 appears twice and is filled by one arg, so a side of 48 gives OUT/48x48/apps.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(side);
        const QString file = dir + QStringLiteral("/revivaruvivodi.png");
        // mkpath also succeeds when the folder already exists; the first failure ends the run with
        // 1, and the sizes already written are kept.
        if (!QDir().mkpath(dir) ||
            !reviv::renderPicture(reviv::Picture::ApplicationIcon, QSize(side, side)).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
