#pragma once
// The main window's controls by their role (the window owns them as children).
#include <string>
#include <vector>

#include "app/CConverterDlg.h"
#include "settings/IniDocument.h"

namespace reviv {

struct CConverterDlg::Controls {
    // Picture buttons with a state of their own.
    CStateButton* waveFile = nullptr;      // "Wave File", Abort while converting
    CStateButton* waveIn = nullptr;        // Start/Stop "Wave In"
    CStateButton* newFile = nullptr;
    CStateButton* open = nullptr;
    CStateButton* save = nullptr;
    CStateButton* loop = nullptr;
    CStateButton* play = nullptr;
    CStateButton* stop = nullptr;
    CStateButton* pause = nullptr;
    CStateButton* record = nullptr;
    CStateButton* autoRecord = nullptr;
    CStateButton* home = nullptr;
    CStateButton* rewind = nullptr;
    CStateButton* forward = nullptr;
    CStateButton* end = nullptr;
    CStateButton* openSettings = nullptr;
    CStateButton* saveSettings = nullptr;

    // Plain buttons.
    QPushButton* mixer = nullptr;
    QPushButton* midiEditor = nullptr;
    QPushButton* about = nullptr;
    QPushButton* instruments = nullptr;  // "..."
    QPushButton* autoTune = nullptr;     // check box drawn as a push button
    QPushButton* speakerBox = nullptr;   // "PC Speaker"
    QPushButton* midiDeviceBox = nullptr;// "MIDI Device"

    // Lists.
    QComboBox* waveInList = nullptr;
    QComboBox* midiOutList = nullptr;
    QComboBox* instrumentList = nullptr;
    QComboBox* channelList = nullptr;
    // The analysis in use: a shipped preset (Auto first), or the user's own
    // settings as the last entry.
    QComboBox* analysisList = nullptr;
    struct Preset {
        std::string name;
        IniDocument file;
    };
    std::vector<Preset> presets;  // in the list's order

    // Sliders.
    QSlider* tune = nullptr;
    QSlider* gate = nullptr;
    QSlider* sensitivity = nullptr;
    CHighlightSlider* selectivity = nullptr;
    CHighlightSlider* sharpness = nullptr;
    QSlider* position = nullptr;

    // Edits and radios.
    QSpinBox* volume = nullptr;
    QSpinBox* transpose = nullptr;
    QLineEdit* minimalDuration = nullptr;
    QRadioButton* fixedVolume = nullptr;
    QRadioButton* floatingVolume = nullptr;
    QRadioButton* singleVoice = nullptr;
    QRadioButton* poliphony = nullptr;

    // Displays and editors.
    CSpectrumCtrl* spectrum = nullptr;
    CResponseCurveCtrl* responseCurve = nullptr;
    CKeyboardCtrl* keyboard = nullptr;
    CFilterCtrl* filter = nullptr;
    CTuneCtrl* tuneRuler = nullptr;
    CEqualizerCtrl* equalizer = nullptr;
    CHarmonicModelCtrl* harmonicModel = nullptr;
    CTimeCtrl* time = nullptr;

    // Popup menus.
    QMenu* equalizerMenu = nullptr;
    QMenu* harmonicsMenu = nullptr;
    QMenu* filterMenu = nullptr;
    // "Align Onsets", checkable, in the context menu of the Wave File, Record
    // and Auto Record buttons.
    QAction* alignOnsets = nullptr;
    // "Low Latency", checkable, beside it: the analysis's "Low Latency" setting.
    QAction* lowLatency = nullptr;
    // "Pitch Bend", checkable, after it: the settings' "Pitch Bend".
    QAction* pitchBend = nullptr;
};

}  // namespace reviv
