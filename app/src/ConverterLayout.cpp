// The main window's controls at their places, in dialog units of the fixed
// layout, with their texts, pictures and tooltips.
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "app/CConverterDlg.h"
#include "app/ConverterControls.h"
#include "app/DesktopPrograms.h"
#include "app/DialogFont.h"
#include "app/FullNames.h"
#include "app/GmInstruments.h"
#include "controls/CEqualizerCtrl.h"
#include "controls/CFilterCtrl.h"
#include "controls/CHarmonicModelCtrl.h"
#include "controls/CHighlightSlider.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/CResponseCurveCtrl.h"
#include "controls/CSpectrumCtrl.h"
#include "controls/CStateButton.h"
#include "controls/CTimeCtrl.h"
#include "controls/CTuneCtrl.h"
#include "controls/DialogUnits.h"
#include "resources/Pictures.h"

namespace reviv {

namespace {

// A drop-down list's closed height: one line of the dialog font.
constexpr int ComboUnits = 13;
// The strip under the dialog's layout that holds the analysis list.
constexpr int AnalysisStripUnits = 16;

// Gives the control its numeric id as its Qt object name and converts the dialog-unit rectangle to
// pixels through dlu::rect. It returns the pointer as its own type W, so callers can go on with
// setup for the concrete class.
template <typename W>
W* place(W* widget, int id, int x, int y, int w, int h) {
    widget->setObjectName(QString::number(id));
    widget->setGeometry(dlu::rect(x, y, w, h));
    return widget;
}

// Labels get no id and are never kept: the parent widget owns them, and callers drop the returned
// pointer. The default alignment is left and vertically centred, and right-aligned labels pass
// their own alignment.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(dlu::rect(x, y, w, h));
    l->setAlignment(align);
    return l;
}

// Setup shared by the plain sliders: a range of 0 to 1000, single step 1 and page step 50, so 20
// page steps cross the range. A tick interval is set, but the ticks stay hidden.
QSlider* slider(QWidget* parent, Qt::Orientation orientation, int id, int x, int y, int w, int h) {
    auto* s = place(new QSlider(orientation, parent), id, x, y, w, h);
    s->setRange(0, 1000);
    s->setSingleStep(1);
    s->setPageStep(50);
    s->setTickInterval(50);
    s->setTickPosition(QSlider::NoTicks);
    if (orientation == Qt::Vertical) {
        // The top of a vertical slider is its position 0.
        s->setInvertedAppearance(true);
        // Wheel and key events are inverted along with the drawing, so they move the same way as
        // the flipped scale.
        s->setInvertedControls(true);
    }
    return s;
}

// The minimum-contents policy with a length of 1 keeps the size hint from growing to the longest
// item, so a long device or instrument name does not widen the list beyond its placed width.
QComboBox* dropDown(QWidget* parent, int id, int x, int y, int w) {
    auto* c = place(new QComboBox(parent), id, x, y, w, ComboUnits);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(1);
    return c;
}

// With TabFocus the button can be reached by Tab but takes no focus when clicked, so a click on
// the transport leaves the focus where it was.
CStateButton* stateButton(QWidget* parent, int id, int x, int y, int w, int h) {
    auto* b = place(new CStateButton(parent), id, x, y, w, h);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QPushButton* pictureBox(QWidget* parent, int id, int x, int y, int w, int h) {
    auto* b = place(new QPushButton(parent), id, x, y, w, h);
    b->setCheckable(true);
    // The icon is 4 pixels smaller than the button in each direction, leaving 2 pixels on every
    // side; a box converted to 105 x 21 pixels gets a 101 x 17 icon.
    b->setIconSize(dlu::rect(x, y, w, h).size() - QSize(4, 4));
    return b;
}

}  // namespace

// The dialog's 421 x 279 units and a strip under them for the analysis list.
QSize CConverterDlg::clientSize() { return QSize(dlu::x(421), dlu::y(279 + AnalysisStripUnits)); }

// Builds every control of the window as a child of the dialog and stores the pointers in c_. The
// four calls at the end read those pointers and the sizes set here, so they must come last.
void CConverterDlg::createControls() {
    Controls& c = *c_;
    QWidget* p = this;

    // Top row: the WAV file, the mixer, the input and the output.
    c.waveFile = stateButton(p, 1053, 10, 5, 72, 16);
    // The mixer button starts with no text; setPictures gives it an icon sized from this
    // rectangle.
    c.mixer = place(new QPushButton(p), 1057, 82, 5, 17, 16);
    label(p, QStringLiteral("Wave In: "), 101, 5, 33, 12, Qt::AlignRight | Qt::AlignVCenter);
    // The Wave In and MIDI Out lists start empty and are filled from the session's device lists.
    c.waveInList = dropDown(p, 1000, 134, 5, 113);
    c.waveIn = stateButton(p, 1050, 247, 5, 16, 13);
    label(p, QStringLiteral("MIDI Out: "), 264, 5, 33, 12, Qt::AlignRight | Qt::AlignVCenter);
    c.midiOutList = dropDown(p, 1002, 297, 5, 119);

    // Tune.
    label(p, QStringLiteral("Tune: "), 10, 22, 23, 12, Qt::AlignRight | Qt::AlignVCenter);
    // The tune slider has its own range of 0 to 400, with a tick every 200. That gives three ticks
    // at 0, 200 and 400, the middle one at the centre of the scale.
    c.tune = place(new QSlider(Qt::Horizontal, p), 1004, 33, 22, 340, 12);
    c.tune->setRange(0, 400);
    c.tune->setSingleStep(1);
    c.tune->setPageStep(20);
    c.tune->setTickInterval(200);
    c.tune->setTickPosition(QSlider::TicksBelow);
    // Checkable, so its clicked signal carries the new checked state to onAutoTune.
    c.autoTune = place(new QPushButton(QStringLiteral("Auto Tune"), p), 1058, 373, 22, 43, 12);
    c.autoTune->setCheckable(true);

    // The analysis: spectrum, gate, sensitivity, response curve, selectivity, sharpness.
    c.spectrum = place(new CSpectrumCtrl(access_, p), 1011, 10, 38, 237, 90);
    // Gate and sensitivity use the shared slider setup, so they run from 0 at the top to 1000 at
    // the bottom.
    c.gate = slider(p, Qt::Vertical, 1016, 255, 38, 9, 91);
    c.sensitivity = slider(p, Qt::Vertical, 1013, 272, 38, 9, 91);
    c.responseCurve = place(new CResponseCurveCtrl(access_, p), 1017, 284, 38, 98, 90);
    // These two are CHighlightSliders built directly rather than through slider(), so the loop
    // below repeats slider()'s setup for them, except the tick interval.
    c.selectivity = place(new CHighlightSlider(Qt::Vertical, p), 1018, 391, 38, 9, 90);
    c.sharpness = place(new CHighlightSlider(Qt::Vertical, p), 1048, 407, 38, 9, 90);
    // The casts give the braced list one element type, QSlider*, so it can be iterated.
    for (QSlider* s : {static_cast<QSlider*>(c.selectivity), static_cast<QSlider*>(c.sharpness)}) {
        s->setRange(0, 1000);
        s->setSingleStep(1);
        s->setPageStep(50);
        s->setTickPosition(QSlider::NoTicks);
        s->setInvertedAppearance(true);
        s->setInvertedControls(true);
    }

    // Keyboard, filter, tune ruler and equalizer share the spectrum's left edge.
    c.filter = place(new CFilterCtrl(access_, p), 1028, 10, 148, 237, 8);
    // The keyboard fills the gap between the spectrum's bottom edge (38 + 90 = 128) and the
    // filter's top (128 + 20 = 148).
    c.keyboard = place(new CKeyboardCtrl(access_, *c.filter, p), 1014, 10, 128, 237, 20);
    // The stack continues without gaps: the ruler starts at 148 + 8 = 156, and the equalizer at
    // 156 + 10 = 166, ending at 249.
    c.tuneRuler = place(new CTuneCtrl(p), 1029, 10, 156, 237, 10);
    c.equalizer = place(new CEqualizerCtrl(access_, p), 1012, 10, 166, 237, 83);
    // The about button gets a fixed 32 x 32 icon in setPictures, whatever size this rectangle
    // converts to.
    c.about = place(new QPushButton(p), 1015, 248, 130, 35, 31);

    // Instrument, transpose, harmonic model, method.
    label(p, QStringLiteral("MIDI Instrument:"), 284, 128, 117, 9);
    c.instrumentList = dropDown(p, 1022, 284, 137, 117);
    // The list's index is used as the program number when the selection changes, so the items must
    // stay in program order.
    c.instrumentList->addItems(gmInstruments());
    showFullNames(c.instrumentList);
    // The closed list may cut a long name: its tooltip has it whole.
    connect(c.instrumentList, &QComboBox::currentTextChanged, c.instrumentList,
            [list = c.instrumentList](const QString& text) { list->setToolTip(text); });
    // The "..." button opens the instruments dialog through onInstrumentsDialog.
    c.instruments = place(new QPushButton(QStringLiteral("..."), p), 1044, 402, 137, 15, 13);
    label(p, QStringLiteral("Transpose:"), 341, 151, 40, 12, Qt::AlignRight | Qt::AlignVCenter);
    // Transposition is limited to -120 to 120.
    c.transpose = place(new QSpinBox(p), 1025, 382, 151, 35, 12);
    c.transpose->setRange(-120, 120);
    c.transpose->setAlignment(Qt::AlignRight);
    label(p, QStringLiteral("Harmonic Model:"), 284, 151, 57, 9);
    c.harmonicModel = place(new CHarmonicModelCtrl(access_, p), 1019, 284, 160, 57, 65);
    c.midiEditor = place(new QPushButton(p), 1056, 341, 163, 75, 17);

    // The group box only draws a frame. The radio buttons are children of the dialog and are
    // simply placed inside the box's rectangle, from x 341 to 416 and y 180 to 210.
    auto* method = new QGroupBox(QStringLiteral("Method:"), p);
    method->setGeometry(dlu::rect(341, 180, 75, 30));
    c.singleVoice = place(new QRadioButton(QStringLiteral("Single Voice"), p), 1020, 345, 189, 57, 10);
    c.poliphony = place(new QRadioButton(QStringLiteral("Polyphony"), p), 1021, 345, 199, 69, 10);
    // All four radio buttons share the dialog as parent, so auto-exclusivity would make them one
    // set. Each QButtonGroup overrides that, making this pair and the volume pair two independent
    // choices.
    auto* methods = new QButtonGroup(p);
    methods->addButton(c.singleVoice);
    methods->addButton(c.poliphony);

    auto* silence = new QGroupBox(QStringLiteral("Play/Keep silence:"), p);
    silence->setGeometry(dlu::rect(341, 212, 75, 37));
    // Two checkable picture buttons with no picture yet; showSpeakerBox and showMidiDeviceBox at
    // the end of setPictures give them their first look.
    c.speakerBox = pictureBox(p, 1026, 344, 222, 70, 13);
    c.midiDeviceBox = pictureBox(p, 1027, 344, 235, 70, 13);

    // Volume and channel.
    auto* volumeGroup = new QGroupBox(QStringLiteral("Volume:"), p);
    volumeGroup->setGeometry(dlu::rect(248, 161, 35, 50));
    // 0 to 127 is the range of a MIDI data value.
    c.volume = place(new QSpinBox(p), 1045, 250, 171, 32, 12);
    c.volume->setRange(0, 127);
    c.volume->setAlignment(Qt::AlignRight);
    // The texts draw a flat line and a wave as pictures of fixed and floating volume; their
    // tooltips in setToolTips say it in words.
    c.fixedVolume = place(new QRadioButton(QStringLiteral("-------"), p), 1055, 251, 186, 29, 12);
    c.floatingVolume = place(new QRadioButton(QStringLiteral("~~~"), p), 1054, 251, 199, 30, 10);
    auto* volumes = new QButtonGroup(p);
    volumes->addButton(c.fixedVolume);
    volumes->addButton(c.floatingVolume);
    label(p, QStringLiteral("MIDI\nChannel:"), 248, 214, 35, 20, Qt::AlignLeft | Qt::AlignBottom);
    c.channelList = dropDown(p, 1023, 248, 236, 35);
    // Items run from "01" to "16", each padded to two digits. The handler receives the index, so
    // choosing "05" passes 4.
    for (int ch = 1; ch <= 16; ++ch) c.channelList->addItem(QStringLiteral("%1").arg(ch, 2, 10, QLatin1Char('0')));

    // Minimal duration.
    label(p, QStringLiteral("Minimal Duration:"), 284, 227, 60, 9);
    // A free text field with no validator; every edit reaches onMinimalDurationEdited through
    // textChanged.
    c.minimalDuration = place(new QLineEdit(p), 1047, 284, 236, 39, 13);
    label(p, QStringLiteral("ms"), 325, 238, 12, 9);

    // Transport on its etched frame, the settings buttons, time and position.
    auto* frame = new QFrame(p);
    // A sunken box frame gives the etched look around the transport buttons.
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(dlu::rect(9, 252, 274, 23));
    // Lowering the frame to the bottom of the dialog's stacking order keeps it drawn under the
    // buttons that sit on it.
    frame->lower();
    // The buttons are 16 units wide with a 4-unit gap between groups: New, Open and Save end at
    // 61, and Loop starts at 65.
    c.newFile = stateButton(p, 1030, 13, 257, 16, 14);
    c.open = stateButton(p, 1031, 29, 257, 16, 14);
    c.save = stateButton(p, 1032, 45, 257, 16, 14);
    c.loop = stateButton(p, 1042, 65, 257, 16, 14);
    c.play = stateButton(p, 1033, 85, 257, 16, 14);
    c.stop = stateButton(p, 1034, 101, 257, 16, 14);
    c.pause = stateButton(p, 1041, 117, 257, 16, 14);
    c.record = stateButton(p, 1035, 137, 257, 16, 14);
    c.autoRecord = stateButton(p, 1049, 153, 257, 16, 14);
    c.home = stateButton(p, 1036, 173, 257, 16, 14);
    c.rewind = stateButton(p, 1039, 189, 257, 16, 14);
    c.forward = stateButton(p, 1040, 205, 257, 16, 14);
    c.end = stateButton(p, 1037, 221, 257, 16, 14);
    // The two settings buttons are 19 units wide, from 240 to 278, inside the frame that ends at
    // 283.
    c.openSettings = stateButton(p, 1051, 240, 257, 19, 14);
    c.saveSettings = stateButton(p, 1052, 259, 257, 19, 14);
    // The time display is 5 units wider than the layout's 39 so that
    // "00:00:00.000" fits our font; the position slider gives them up.
    c.time = place(new CTimeCtrl(p), 1043, 284, 252, 44, 23);
    c.position = place(new QSlider(Qt::Horizontal, p), 1038, 328, 252, 90, 23);
    c.position->setRange(0, 1000);
    c.position->setSingleStep(1);
    c.position->setPageStep(50);
    c.position->setTickInterval(50);
    // With a tick every 50 on a range of 0 to 1000, 21 ticks are drawn.
    c.position->setTickPosition(QSlider::TicksAbove);

    // Under the transport: the analysis in use, changed in one pick.
    label(p, QStringLiteral("Analysis:"), 10, 281, 34, 12, Qt::AlignRight | Qt::AlignVCenter);
    // Placed at y 280, below the 279 units of the layout, in the extra strip that clientSize
    // reserves. Its items are added by setUpAnalysisList.
    c.analysisList = dropDown(p, 1060, 46, 280, 160);

    // Captions, pictures, tooltips and popups are added only now, because they use the pointers
    // and sizes set above.
    createCaptions();
    setPictures();
    setToolTips();
    createPopups();
}

// The vertical captions, one centred letter per 8 x 8 units, left of their control.
void CConverterDlg::createCaptions() {
    // One vertical caption: its text and the top-left corner of its first letter, in dialog units.
    struct Caption {
        const char* text;
        int x, y;
    };
    // Each caption sits 8 units left of its control, for example Gate at 247 for the slider at
    // 255. "Sensitivity" has 11 letters, taking 88 units down from 38, within the slider's 91.
    const Caption captions[] = {{"Spectrum", 2, 38}, {"Gate", 247, 38},        {"Sensitivity", 264, 38},
                                {"Selectivity", 383, 38}, {"Sharpness", 399, 38}, {"Equalizer", 2, 166}};
    for (const Caption& caption : captions) {
        // Latin-1 text gives one QChar per letter, so mid(k, 1) takes exactly one letter per
        // label.
        const QString text = QString::fromLatin1(caption.text);
        for (int k = 0; k < text.size(); ++k)
            label(this, text.mid(k, 1), caption.x, caption.y + 8 * k, 8, 8, Qt::AlignCenter);
    }
}

// Gives the buttons their pictures. It must run after the buttons are placed, because every icon
// size is taken from the button's current size.
void CConverterDlg::setPictures() {
    Controls& c = *c_;
    // Each state button gets its icon 2 pixels smaller than itself, with its normal, disabled and
    // on pictures all rendered at that size.
    const auto set = [](CStateButton* button, const PictureSet& pictures) {
        const QSize size = button->size();
        button->setIconSize(size - QSize(2, 2));
        button->setPictures(picturePixmap(pictures.normal, button->iconSize()),
                            picturePixmap(pictures.disabled, button->iconSize()),
                            picturePixmap(pictures.on, button->iconSize()));
    };
    set(c.waveFile, pictures::WaveFile);
    set(c.waveIn, pictures::WaveIn);
    set(c.newFile, pictures::New);
    set(c.open, pictures::Open);
    set(c.save, pictures::Save);
    set(c.loop, pictures::Loop);
    set(c.play, pictures::Play);
    set(c.stop, pictures::Stop);
    set(c.pause, pictures::Pause);
    set(c.record, pictures::Record);
    set(c.autoRecord, pictures::AutoRecord);
    set(c.home, pictures::Home);
    set(c.rewind, pictures::Rewind);
    set(c.forward, pictures::Forward);
    set(c.end, pictures::End);
    set(c.openSettings, pictures::OpenSettings);
    set(c.saveSettings, pictures::SaveSettings);

    // Plain push buttons leave a 2-pixel margin on each side, with a single picture.
    const auto icon = [](QPushButton* button, Picture picture) {
        button->setIconSize(button->size() - QSize(4, 4));
        button->setIcon(QIcon(picturePixmap(picture, button->iconSize())));
    };
    icon(c.mixer, Picture::Mixer);
    icon(c.midiEditor, Picture::MidiEditor);
    c.about->setIconSize(QSize(32, 32));
    c.about->setIcon(applicationIcon());
    // The two picture boxes get their first look here, the speaker off and the MIDI device on.
    // Later the window's rendering draws the session's state onto them.
    showSpeakerBox(false);
    showMidiDeviceBox(true);
}

// setUpPresetMenu appends to the Open Settings tip set here, so this must run before it, or the
// added text would be overwritten.
void CConverterDlg::setToolTips() {
    const Controls& c = *c_;
    const std::pair<QWidget*, const char*> tips[] = {
        {c.waveFile, "Wave File"},   {c.waveIn, "Start/Stop \"Wave In\""},
        {c.fixedVolume, "Fixed Volume"}, {c.floatingVolume, "Floating Volume"},
        {c.newFile, "New"},          {c.open, "Open"},               {c.save, "Save"},
        {c.loop, "Loop"},            {c.play, "Play"},               {c.stop, "Stop"},
        {c.pause, "Pause"},          {c.record, "Record"},           {c.autoRecord, "Auto Record"},
        {c.home, "Home"},            {c.rewind, "Rewind"},           {c.forward, "Forward"},
        {c.end, "End"},              {c.openSettings, "Open Settings"}, {c.saveSettings, "Save Settings"},
    };
    // Texts are Latin-1 literals, turned into QStrings one by one.
    for (const auto& [widget, text] : tips) widget->setToolTip(QString::fromLatin1(text));
    // The mixer this desktop has, by its name.
    c.mixer->setToolTip(findDesktopMixer().name);
}

// Builds the editors' popup menus and the recording options shared by three buttons.
void CConverterDlg::createPopups() {
    Controls& c = *c_;
    // Every item stores its command in the action's data as an int and calls onMenuCommand when
    // triggered. The dialog is the context, so the connection ends with the dialog.
    const auto add = [this](QMenu* menu, const char* text, MenuCommand command) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(static_cast<int>(command));
        connect(action, &QAction::triggered, this, [this, command] { onMenuCommand(command); });
    };
    // The menus are owned by the dialog; connectHandlers opens them at the point an editor
    // reports.
    c.equalizerMenu = new QMenu(QStringLiteral("Equalizer"), this);
    add(c.equalizerMenu, "S&mooth", MenuCommand::EqualizerSmooth);
    c.equalizerMenu->addSeparator();
    add(c.equalizerMenu, "&Reset", MenuCommand::EqualizerReset);
    add(c.equalizerMenu, "&Open", MenuCommand::EqualizerOpen);
    add(c.equalizerMenu, "&Save", MenuCommand::EqualizerSave);

    c.harmonicsMenu = new QMenu(QStringLiteral("Harmonics"), this);
    add(c.harmonicsMenu, "&Reset", MenuCommand::HarmonicsReset);
    add(c.harmonicsMenu, "&Open", MenuCommand::HarmonicsOpen);
    add(c.harmonicsMenu, "&Save", MenuCommand::HarmonicsSave);

    c.filterMenu = new QMenu(QStringLiteral("Filter"), this);
    add(c.filterMenu, "&Reset", MenuCommand::FilterReset);
    add(c.filterMenu, "&Open", MenuCommand::FilterOpen);
    add(c.filterMenu, "&Save", MenuCommand::FilterSave);
    c.filterMenu->addSeparator();
    add(c.filterMenu, "&Clear", MenuCommand::FilterClear);

    // The recorder's option of our own: a right click on a button that records.
    c.alignOnsets = new QAction(QStringLiteral("Align Onsets"), this);
    c.alignOnsets->setCheckable(true);
    c.alignOnsets->setToolTip(QStringLiteral("Record each note where its sound began"));
    // Beside it the analysis's own: notes as soon as they are sung, for playing along.
    c.lowLatency = new QAction(QStringLiteral("Low Latency"), this);
    c.lowLatency->setCheckable(true);
    c.lowLatency->setToolTip(QStringLiteral("Start each note as soon as it is sung or played"));
    // And the output's: the sung pitch between the semitones as pitch bend.
    c.pitchBend = new QAction(QStringLiteral("Pitch Bend"), this);
    c.pitchBend->setCheckable(true);
    c.pitchBend->setToolTip(QStringLiteral("Follow the sung pitch between the semitones with pitch bend"));
    // ActionsContextMenu turns a widget's actions into its right-click menu. The same three
    // QActions are added to all three buttons, so a checked option shows as checked on every one
    // of them.
    for (QWidget* w : std::initializer_list<QWidget*>{c.waveFile, c.record, c.autoRecord}) {
        w->setContextMenuPolicy(Qt::ActionsContextMenu);
        w->addAction(c.alignOnsets);
        w->addAction(c.lowLatency);
        w->addAction(c.pitchBend);
    }
}

}  // namespace reviv
