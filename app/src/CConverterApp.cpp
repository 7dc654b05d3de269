#include "app/CConverterApp.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSysInfo>

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/CConverterDlg.h"
#include "session/Session.h"
#include "session/SystemDevices.h"
#include "settings/ProfileLocation.h"

namespace reviv {

namespace {

constexpr int ConnectWaitMs = 1000;

// The write end of the signal pipe; the handler only writes one byte.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void plainMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(CConverterDlg::Title), text, QMessageBox::Ok);
    box.exec();
}

}  // namespace

QString CConverterApp::instanceKey() { return QStringLiteral("revivaruvivodi-%1").arg(::getuid()); }

CConverterApp::CConverterApp(QApplication& app) : app_(app) {}

CConverterApp::~CConverterApp() = default;

bool CConverterApp::raiseRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(instanceKey());
    if (!socket.waitForConnected(ConnectWaitMs)) return false;
    socket.write("show\n");
    socket.waitForBytesWritten(ConnectWaitMs);
    socket.disconnectFromServer();
    return true;
}

void CConverterApp::listenForLaterStarts() {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(instanceKey())) {
        // A socket left by an instance that died: remove it and listen again.
        QLocalServer::removeServer(instanceKey());
        server_->listen(instanceKey());
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (!mainWindow_) continue;
            mainWindow_->showNormal();
            mainWindow_->raise();
            mainWindow_->activateWindow();
        }
    });
}

void CConverterApp::closeOnTerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    signalNotifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(signalNotifier_.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        if (mainWindow_) mainWindow_->close();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

int CConverterApp::InitInstance() {
    // One instance per user: a later start shows the first window and ends.
    // The lock file makes the check and the listening one step, so two
    // starts at once cannot both become the first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QLockFile lock(QDir(runtime.isEmpty() ? QDir::tempPath() : runtime).filePath(instanceKey() + QStringLiteral(".lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(ConnectWaitMs)) {
        raiseRunningInstance();
        return 0;
    }
    if (raiseRunningInstance()) return 0;

    // The system: this program runs on Linux.
    const QString kernel = QSysInfo::kernelType();
    if (kernel.isEmpty()) {
        plainMessage(QStringLiteral("Can't get system information."));
        return 0;
    }
    if (kernel != QStringLiteral("linux")) {
        plainMessage(QStringLiteral("This version of operation system is not supported."));
        return 0;
    }
    listenForLaterStarts();
    closeOnTerminationSignals();

    // The profile beside the program, or in the user's configuration folder.
    const ProfileLocation location = locateProfile();
    Profile profile(location.profile);

    // The real devices: the sound server's sources, the built-in synthesizer
    // and the MIDI ports, their streams, the speaker.
    const SystemDevices devices;
    CConverterDlg dialog(devices.devices(), profile);
    mainWindow_ = &dialog;
    if (!dialog.initDialog()) return 0;
    dialog.show();
    const int status = app_.exec();
    mainWindow_ = nullptr;
    return status;
}

}  // namespace reviv
