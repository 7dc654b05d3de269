// Takes the picture of the window for the front page: the window, with the
// Auto preset's settings, converts a melody it writes itself, and the
// screen's picture of the window is taken while the notes go by. It runs on
// an in-process capture source and MIDI port, so that no device message
// covers it.
//   reviv_window_shot FILE.png
// Run it on a display (scripts/window-shot.sh runs it under xvfb-run); its
// profile and melody live in a temporary folder.
#include "app/CConverterDlg.h"
#include "platform/FakeMidiOut.h"
#include "platform/FakeWaveInSystem.h"
#include "platform/NoDevices.h"
#include "platform/TimedMidiStreamSystem.h"
#include "session/Session.h"
#include "session/SessionDevices.h"
#include "settings/Profile.h"
#include "testsupport/Melody.h"
#include "testsupport/WaveFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// A tune of long notes, so that the spectrum and the keyboard show each one,
// played long enough for the conversion to take a while.
std::vector<reviv::test::MelodyNote> tune() {
    std::vector<reviv::test::MelodyNote> notes;
    int start = 200;
    for (int round = 0; round < 8; ++round)
        for (const int key : {60, 64, 67, 72, 71, 67, 69, 65, 64, 62, 60, 67, 72, 76, 74, 72})
            notes.push_back({key, start, 900}), start += 1000;
    return notes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reviv_window_shot FILE.png\n");
        return 2;
    }
    QApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid()) return 1;
    const std::string melody = work.filePath(QStringLiteral("melody.wav")).toStdString();
    const auto notes = tune();
    if (!reviv::test::writeWave(melody, reviv::test::renderMelody(notes, notes.back().startMs + 1200, 44100, 9000),
                                44100))
        return 1;

    const std::string profilePath = work.filePath(QStringLiteral("Revivaruvivodi.cfg")).toStdString();
    // The profile starts with the settings of the Auto preset.
    std::ofstream(profilePath) << std::ifstream(REVIV_AUTO_PRESET).rdbuf();
    reviv::FakeWaveInSystem waveIn;
    reviv::FakeMidiOutSystem midiOut{{{0, "Synthesizer"}}};
    reviv::TimedMidiStreamSystem streams{midiOut};
    reviv::NoSpeaker speaker;
    reviv::Profile profile(profilePath);
    reviv::CConverterDlg window({waveIn, midiOut, streams, speaker}, profile);
    if (!window.initDialog()) return 1;
    window.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);

    // Of the pictures taken while the file is converted, the one that differs
    // most from the window before shows the most of the notes.
    const QImage before = window.screen()->grabWindow(window.winId()).toImage();
    if (!window.session().convert(melody)) return 1;
    QPixmap picture;
    long most = -1;
    size_t frames = 0;
    QElapsedTimer running;
    running.start();
    while (window.session().converting() && running.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const QPixmap frame = window.screen()->grabWindow(window.winId());
        const QImage image = frame.toImage();
        long changed = 0;
        for (int y = 0; y < image.height() && y < before.height(); ++y)
            for (int x = 0; x < image.width() && x < before.width(); ++x)
                changed += image.pixel(x, y) != before.pixel(x, y);
        if (changed > most) most = changed, picture = frame;
        ++frames;
        QThread::msleep(5);
    }
    if (picture.isNull()) {
        std::fprintf(stderr, "reviv_window_shot: the conversion showed nothing\n");
        return 1;
    }
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "reviv_window_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d, the fullest of %zu pictures\n", argv[1], picture.width(), picture.height(), frames);
    return 0;
}
