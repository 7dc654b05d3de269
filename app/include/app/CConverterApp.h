#pragma once
// The application object: one instance per user, a supported system, the
// profile's place, the real devices, and the main window run until it closes.
#include <QObject>
#include <memory>

class QApplication;
class QLocalServer;
class QSocketNotifier;

namespace reviv {

class CConverterDlg;

class CConverterApp : public QObject {
    Q_OBJECT

public:
    // The name of this user's instance guard (a local socket and a lock file).
    static QString instanceKey();

    explicit CConverterApp(QApplication& app);
    ~CConverterApp() override;

    // The whole start-up and run; the process's exit status.
    int InitInstance();

private:
    // True when another instance runs; it has been asked to show itself.
    bool raiseRunningInstance();
    void listenForLaterStarts();
    // SIGTERM and SIGINT close the window as its close box does.
    void closeOnTerminationSignals();

    QApplication& app_;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QSocketNotifier> signalNotifier_;
    CConverterDlg* mainWindow_ = nullptr;
};

}  // namespace reviv
