// The transport's handlers: the document's buttons, the position slider, and
// the Record and Auto Record buttons. The session does the work; the window
// asks the user's questions first.
#include <QApplication>
#include <QFileInfo>
#include <QSlider>

#include "app/CConverterDlg.h"
#include "app/ConverterControls.h"
#include "controls/CStateButton.h"
#include "session/Session.h"
#include "settings/WorkingFolders.h"

namespace reviv {

namespace {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void CConverterDlg::connectTransport() {
    Controls& c = *c_;
    connect(c.newFile, &QPushButton::clicked, this, [this] { onNew(); });
    connect(c.open, &QPushButton::clicked, this, [this] { onOpen(); });
    connect(c.save, &QPushButton::clicked, this, [this] { saveRecord(); });
    connect(c.loop, &QPushButton::clicked, this, [this] { session_.toggleLoop(); });
    connect(c.play, &QPushButton::clicked, this, [this] { onPlay(); });
    connect(c.stop, &QPushButton::clicked, this, [this] { session_.stop(); });
    connect(c.pause, &QPushButton::clicked, this, [this] { session_.pause(); });
    connect(c.record, &QPushButton::clicked, this, [this] { session_.record(); });
    connect(c.autoRecord, &QPushButton::clicked, this, [this] { session_.autoRecord(); });
    connect(c.home, &QPushButton::clicked, this, [this] { session_.home(); });
    connect(c.end, &QPushButton::clicked, this, [this] { session_.end(); });
    connect(c.position, &QSlider::valueChanged, this, [this](int value) { session_.seek(value); });
}

void CConverterDlg::onPlay() {
    WaitCursor wait;
    session_.play();
}

void CConverterDlg::onNew() {
    if (!askSaveRecord()) return;
    session_.newDocument();
}

void CConverterDlg::onOpen() {
    if (!askSaveRecord()) return;
    session_.beginOpen();
    const QString path =
        browse(MidiFilesFolder, false,
               QStringLiteral("MIDI Files (*.mid *.rmi);;MIDI File (*.mid);;RIFF MIDI File (*.rmi);;All Files (*)"),
               QStringLiteral("mid"));
    if (path.isEmpty()) return;
    WaitCursor wait;
    session_.openDocument(path.toStdString());
}

}  // namespace reviv
