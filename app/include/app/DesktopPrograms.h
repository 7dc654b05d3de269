#pragma once
// The desktop's own programs that two buttons lead to: its sound mixer, and
// the program it opens MIDI files with. Found on the search path, as a user's
// desktop would start them.
#include <QString>
#include <QStringList>

namespace reviv {

struct DesktopMixer {
    QString name;       // what the button's tooltip and message call it
    QString program;    // empty: none was found
    QStringList arguments;
};

// The first sound mixer found: the PulseAudio and PipeWire volume controls,
// then the desktops' own sound settings. Without one, its name is "a sound mixer".
DesktopMixer findDesktopMixer();
// The mixers looked for, in the order tried.
QStringList desktopMixerNames();

// The desktop entry that opens MIDI files (xdg-mime's default for
// audio/midi), or empty when there is none or nothing to ask.
QString defaultMidiProgram();

// Opens `file` with the desktop's default program for it (xdg-open); false
// when that cannot be started.
bool openWithDesktop(const QString& file);

}  // namespace reviv
