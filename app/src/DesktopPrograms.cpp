/*
 * Finds and starts desktop programs by looking each name up on the search path at the time of the
 * call. One ordered list of mixer programs, each with its own arguments, serves both the names
 * shown to the user and the search for the first one installed. The default program for MIDI files
 * is asked of xdg-mime, and a file is handed to xdg-open without waiting for it.
 */
#include "app/DesktopPrograms.h"

#include <QProcess>
#include <QStandardPaths>
#include <vector>

namespace reviv {

namespace {

constexpr int AskMs = 3000;  // the longest a question to xdg-mime may take

struct MixerProgram {
    const char* program;
    QStringList arguments;
};

// Built once, on the first call; its order is the order of preference for findDesktopMixer and the
// order of the names desktopMixerNames gives.
const std::vector<MixerProgram>& mixerPrograms() {
    static const std::vector<MixerProgram> mixers = {
        {"pavucontrol", {}},
        {"pavucontrol-qt", {}},
        {"pwvucontrol", {}},
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
    };
    return mixers;
}

}  // namespace

QStringList desktopMixerNames() {
    QStringList names;
    for (const MixerProgram& mixer : mixerPrograms()) names << QString::fromLatin1(mixer.program);
    return names;
}

// Returns the first mixer found. When none is found, the name is "a sound mixer" with an empty
// program and no arguments, so a message can still name something.
DesktopMixer findDesktopMixer() {
    for (const MixerProgram& mixer : mixerPrograms()) {
        const QString name = QString::fromLatin1(mixer.program);
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty()) return {name, program, mixer.arguments};
    }
    return {QStringLiteral("a sound mixer"), {}, {}};
}

QString defaultMidiProgram() {
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty()) return {};
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("audio/midi")});
    // A timeout, a crash or a non-zero exit all give an empty result, which callers read as no
    // default program known.
    if (!query.waitForFinished(AskMs) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        return {};
    }
    // trimmed drops the newline that ends the tool's answer.
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

bool openWithDesktop(const QString& file) {
    const QString open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // When xdg-open is missing, nothing is started. True means only that the process started, not
    // that the file opened.
    return !open.isEmpty() && QProcess::startDetached(open, {file});
}

}  // namespace reviv
