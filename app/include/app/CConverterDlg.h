#pragma once
// The main window: every control of the program, its handlers, the 50 ms
// timer and the rules that enable and press the buttons. The program's
// wiring is the session's; this class only shows it and hands the user's
// actions to it. Its handlers are grouped by what they serve, in files of
// their own (layout, analysis, output, timer, control states, session calls).
//
// Threads: the window and everything it holds live on the GUI thread. The
// session's calls from other threads (capture, conversion worker, player,
// audio path) arrive in the SessionHost members, which forward them with a
// queued call.
#include <QDialog>
#include <QString>
#include <QTimer>
#include <array>
#include <atomic>
#include <memory>

#include "app/SessionAnalysisAccess.h"
#include "midi/MidiRecorder.h"
#include "session/SessionDevices.h"
#include "session/SessionHost.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace reviv {

class CEqualizerCtrl;
class CFilterCtrl;
class CHarmonicModelCtrl;
class CHighlightSlider;
class CKeyboardCtrl;
class CResponseCurveCtrl;
class CSpectrumCtrl;
class CStateButton;
class CTimeCtrl;
class CTuneCtrl;
class Profile;
class Session;

class CConverterDlg final : public QDialog, public SessionHost {
    Q_OBJECT

public:
    static constexpr const char* Title = "Revivaruvivodi Converter";
    static constexpr int TimerMs = 50;
    // The client area in pixels: 421 x 279 dialog units.
    static QSize clientSize();

    // The window builds the program's session on these devices and this
    // profile, with itself as the session's host; initDialog starts it.
    CConverterDlg(const SessionDevices& devices, Profile& profile, QWidget* parent = nullptr);
    ~CConverterDlg() override;

    // The window's start: the controls, the session's start-up, the device
    // lists and the timer. False when the player could not be set up (the
    // message has been shown): the program ends.
    bool initDialog();

    // The client height of the spectrum display, which is the engine's
    // amplitude scale.
    int spectrumClientHeight() const;

    // Derives the enabled and pressed state of every button anew.
    void updateControls() override;

    // The window's timer step.
    void onTimer();

    Session& session() { return session_; }

    // For tests and the close path: the controls by their role.
    struct Controls;
    const Controls& controls() const { return *c_; }

    // SessionHost
    void showError(std::string_view text) override;
    // The message, with the cause under it (the file and the decoder's
    // reason, or what the sound server answered).
    void showErrorWithCause(std::string_view message, std::string_view cause) override;
    void redrawSpectrum() override;
    void redrawKeyboard() override;
    void showWaveInButton(bool on) override;
    void showMidiDeviceBox(bool on) override;
    void showSpeakerBox(bool on) override;
    void deviceListsChanged() override;
    void devicesMayHaveChanged() override;
    bool stopTimer() override;
    void startTimer() override;
    void conversionStateChanged(bool converting) override;
    void conversionLength(int32_t lengthMs) override;
    void conversionProgress() override {}
    void closeAfterConversion() override;
    bool movePlaybackToDevice(int deviceId) override;
    void playerMessage(uint32_t message) override;
    bool loadingSettings() const override { return loadingSettings_; }
    void armedRecordingStarted() override;
    void autoTuneMoved(int target) override;
    void captureDeviceLost() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}  // Escape never ends the window
    void accept() override {}  // nor does Enter

private:
    // Layout: every control at its place, with its texts and pictures.
    void createControls();
    void createCaptions();
    void setPictures();
    void setToolTips();
    void connectHandlers();
    void createPopups();
    // The controls show the session's settings.
    void showSettings();
    void fillWaveInList();

    // Analysis handlers.
    void tuneStep();
    void verticalSliderSteps();
    void onMethod(bool singleVoice);
    void onVolumeMode(bool floating);
    void onAutoTune(bool checked);
    void onMinimalDurationEdited(const QString& text);
    void onMixer();
    void onMidiEditor();
    void onAbout();
    void onInstrumentsDialog();

    // Popup commands.
    void onEqualizerCommand(int id);
    void onHarmonicsCommand(int id);
    void onFilterCommand(int id);

    // "Save MIDI Record?" when the document holds an unsaved recording: true
    // to go on (saved, or not wanted), false to stay.
    bool askSaveRecord();
    // The save dialog and the save; true when the file was written.
    bool saveRecord();

    // Transport (New, Open, Save, Loop, Play, Stop, Pause, Record, Auto
    // Record, Home, End, the position slider; Rewind and Forward by the timer).
    bool stopPlayback();
    bool preroll(uint32_t startTick, uint32_t endTick);
    bool closeDocument();
    void startSequence();
    void positionChange();
    void moveSliderToPosition();
    void showPosition(bool recording);
    void showLength();
    void clearDocumentPosition();
    TransportPosition transportPosition() const;
    // Ends the recording as the Record button does (playback stopped first
    // when `stopFirst`): the take becomes a track, a refused track is
    // reported, and the time display shows the document afterwards.
    void finishTake(bool stopFirst);
    void showRecordingResult(const RecordingResult& result);
    void onPlay();
    void onPause();
    void onNew();
    void onOpen();
    void onLoop();
    void onRecord();
    void onAutoRecord();
    void heldButtonsStep();
    void onPlaybackEnded();
    void onPlaybackFailed(const char* message);

    // Files: a WAV conversion, settings files, parameter files.
    void onWaveFile();
    void onOpenSettings();
    void onSaveSettings();
    // A settings file chosen or picked from the presets: applied, then the
    // displays redrawn.
    void applySettingsFile(const QString& path);
    // The shipped presets (ConverterPresets.cpp): the Open Settings button's
    // context menu, Auto first.
    void setUpPresetMenu();
    void openParameterFile(int kind);
    void saveParameterFile(int kind);
    // An open or save dialog starting in a remembered working folder, which
    // takes the folder the dialog ended in, whatever the answer. Empty when
    // not confirmed. A dialog started in `startIn` instead (the presets'
    // folder) remembers nothing when it ends there.
    QString browse(const struct FolderKey& folder, bool save, const QString& filter, const QString& suffix,
                   const QString& name = {}, const QString& startIn = {});

    // Note output and capture handlers.
    void onMidiOutSelection(int index);
    void onWaveInSelection(int index);
    void onWaveInButton();

    // The drawing the timer does while a conversion runs.
    void conversionDisplayStep();
    void recordingPositionStep();
    void drawBarsAndKeys();

    // Runs f on the GUI thread: at once when called there, else queued.
    template <typename F>
    void onGuiThread(F&& f);
    // A message box: on the GUI thread, after the window has appeared.
    template <typename F>
    void showBox(F&& f);

    std::unique_ptr<Session> sessionOwner_;
    Session& session_;
    SessionAnalysisAccess access_;
    std::unique_ptr<Controls> c_;
    QTimer timer_;
    QTimer conversionTimer_;
    bool loadingSettings_ = false;
    // While the window starts, message boxes wait until it is shown.
    bool starting_ = false;
    QString documentPath_;
    int untitledCount_ = 1;
    QString documentTitle_ = QStringLiteral("Untitled1");
    uint32_t positionMs_ = 0;
    uint32_t lengthMs_ = 0;
    int64_t lastPolledTick_ = -1;
    std::atomic<int32_t> conversionLengthMs_{0};
    std::atomic<bool> deviceRefreshQueued_{false};  // a device list refresh is on its way
};

}  // namespace reviv
