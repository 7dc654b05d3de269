#pragma once
// The main window: a view of the program's session. It draws the session's
// state, hands the user's actions to the session as commands and asks the
// user's questions (file dialogs, "Save MIDI Record?"). Its handlers are
// grouped by what they serve, in files of their own: layout, analysis,
// transport, files, devices, and the drawing of the state.
//
// Threads: the window and everything it holds live on the GUI thread. The
// session's events and tasks from other threads (capture, conversion worker,
// player, audio path) arrive in the SessionHost members, which forward them
// with a queued call.
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MenuCommand.h"
#include "app/SessionAnalysisAccess.h"
#include "session/SessionHost.h"
#include "session/SessionState.h"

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
struct FolderKey;
struct SessionDevices;
enum class ParameterFile;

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

    // Draws the session's state: the buttons' enabled and pressed states, the
    // time display and the slider, the device lists and the boxes.
    void render();

    // The window's timer step.
    void onTimer();

    Session& session() { return session_; }

    // For tests and the close path: the controls by their role.
    struct Controls;
    const Controls& controls() const { return *c_; }

    // SessionHost
    void showMessage(std::string_view text, std::string_view cause) override;
    void showDeviceMessage(MessageTopic topic, std::string_view text, std::string_view cause) override;
    void sessionEvent(SessionEvent event) override;
    void post(const SessionTask& task) override;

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
    void createPopups();
    // The handlers, bound to the controls in the files that hold them.
    void connectAnalysis();   // ConverterAnalysis.cpp
    void connectTransport();  // ConverterTransport.cpp
    void connectFiles();      // ConverterFiles.cpp
    void connectDevices();    // ConverterDevices.cpp
    // The controls show the session's analysis values.
    void showSettings();
    // Every analysis display drawn anew.
    void redrawAnalysis();
    void showMidiDeviceBox(bool on);
    void showSpeakerBox(bool on);
    void showDeviceLists(const SessionState& state);

    // Analysis handlers.
    void tuneStep();
    void verticalSliderSteps();
    void onMinimalDurationEdited(const QString& text);
    void onMixer();
    void onMidiEditor();
    void onAbout();
    void onInstrumentsDialog();
    void onMenuCommand(MenuCommand command);

    // "Save MIDI Record?" when the document holds an unsaved recording: true
    // to go on (saved, or not wanted), false to stay.
    bool askSaveRecord();
    // The save dialog and the save; true when the file was written.
    bool saveRecord();

    // Transport handlers.
    void onPlay();
    void onNew();
    void onOpen();

    // Files: a conversion, settings files, parameter files.
    void onWaveFile();
    void onOpenSettings();
    void onSaveSettings();
    // A settings file chosen or picked from the presets: applied, then the
    // displays redrawn.
    void applySettingsFile(const QString& path);
    // The shipped presets (ConverterPresets.cpp): the Open Settings button's
    // context menu, Auto first.
    void setUpPresetMenu();
    // The analysis list under the transport shows which preset the settings
    // in use are (or the user's own); a pick there applies a preset.
    void showActiveAnalysis();
    void setUpAnalysisList(const std::vector<std::string>& presetNames);
    void openParameterFile(ParameterFile kind);
    void saveParameterFile(ParameterFile kind);
    // An open or save dialog starting in a remembered working folder, which
    // takes the folder the dialog ended in, whatever the answer. Empty when
    // not confirmed. A dialog started in `startIn` instead (the presets'
    // folder) remembers nothing when it ends there.
    QString browse(const FolderKey& folder, bool save, const QString& filter, const QString& suffix,
                   const QString& name = {}, const QString& startIn = {});

    // Where a dialog for `folder`'s kind of file starts.
    QString startFolder(const FolderKey& folder);

    // The drawing the timer does; while a conversion runs, at the window's pace.
    void conversionDisplayStep();
    void drawBarsAndKeys();
    void onConversionEnded();

    // A message box that leaves the window usable (see showDeviceMessage).
    void openMessage(QMessageBox::Icon icon, MessageTopic topic, const QString& text, const QString& cause = {});
    // Closes the open message boxes about `topic` (all of them without one).
    void closeMessages(std::optional<MessageTopic> topic);
    static constexpr const char* MessageTopicProperty = "revivMessageTopic";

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
    // While the window starts, message boxes wait until it is shown.
    bool starting_ = false;
    std::atomic<bool> renderQueued_{false};  // a render is on its way to the GUI thread
    int analysisTicks_ = 0;  // timer ticks since the analysis list was last brought up to date
};

}  // namespace reviv
