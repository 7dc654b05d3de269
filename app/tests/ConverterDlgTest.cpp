// The main window on in-process devices: its layout, what it shows of the
// profile, what closing writes back, and the keys that must not close it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/CConverterDlg.h"
#include "app/ConverterControls.h"
#include "session/SessionDevices.h"
#include "engine/AmplitudeScale.h"
#include "controls/CHighlightSlider.h"
#include "controls/CSpectrumCtrl.h"
#include "controls/CStateButton.h"
#include "controls/CTimeCtrl.h"
#include "platform/FakeWaveInDevice.h"
#include "platform/FakeMidiOut.h"
#include "platform/FakeSpeaker.h"
#include "platform/FakeWaveInSystem.h"
#include "platform/TimedMidiStreamSystem.h"
#include "session/Session.h"
#include "settings/Profile.h"
#include "settings/SettingsIo.h"
#include "testsupport/Melody.h"
#include "testsupport/SmfBuilder.h"
#include "testsupport/SoundFiles.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

// Types `choice` into a file dialog's name field as a user would (a pick in
// the list depends on the dialog having read its folder, which it does in
// the background) and accepts once the dialog took it; then `choice` is
// cleared. Returns false while the dialog has no name field yet.
bool typeIntoFileDialog(QFileDialog* dialog, std::string& choice) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) return false;
    name->setText(QString::fromStdString(choice));
    if (dialog->selectedFiles().value(0) == QString::fromStdString(choice)) {
        choice.clear();
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }
    return true;
}

namespace fs = std::filesystem;

class ConverterWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "reviv-window-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        window_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    fs::path profilePath() const { return folder_ / "Revivaruvivodi.cfg"; }
    void writeProfile(const std::string& text) { std::ofstream(profilePath()) << text; }

    CConverterDlg& open() {
        profile_ = std::make_unique<Profile>(profilePath());
        window_ = std::make_unique<CConverterDlg>(SessionDevices{waveIn_, outs_, streams_, speaker_}, *profile_);
        EXPECT_TRUE(window_->initDialog());
        window_->show();
        return *window_;
    }

    // Runs the window's event loop until `done` holds; false after `limit`.
    // Tests wait for what they check, however long a busy machine takes.
    template <typename Done>
    static bool waitUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QApplication::processEvents();
            QThread::msleep(2);
        }
        return true;
    }

    // Answers the next `count` message boxes with `button` as they are shown,
    // keeping their texts. A box already answered may linger while it
    // closes: the next answer waits for another one.
    static void answerNextMessage(QMessageBox::StandardButton button, QStringList* texts = nullptr, int count = 1,
                                  QPointer<QMessageBox> answered = nullptr) {
        QTimer::singleShot(20, [button, texts, count, answered] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || box == answered || !box->isVisible() || box->button(button) == nullptr) continue;
                if (texts != nullptr) texts->append(box->text());
                box->button(button)->click();
                if (count > 1) answerNextMessage(button, texts, count - 1, box);
                return;
            }
            answerNextMessage(button, texts, count, answered);  // not shown yet
        });
    }

    fs::path folder_;
    FakeWaveInSystem waveIn_;
    FakeMidiOutSystem outs_{{{0, "Port A"}, {1, "Port B"}}};
    TimedMidiStreamSystem streams_{outs_};
    FakeSpeaker speaker_;
    std::unique_ptr<Profile> profile_;
    std::unique_ptr<CConverterDlg> window_;
};

TEST_F(ConverterWindow, HasItsTitleSizeAndTheConvertersAmplitudeScale) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Revivaruvivodi Converter"));
    EXPECT_EQ(w.size(), QSize(632, 479));  // the dialog's 632 x 453 and the analysis strip
    // Window and converter start the engine on the same scale, so they make the same files.
    EXPECT_EQ(w.spectrumClientHeight(), StandardAmplitudeScale);
    EXPECT_EQ(w.session().amplitudeScale(), StandardAmplitudeScale);
    EXPECT_EQ(w.controls().instrumentList->count(), 128);
    EXPECT_EQ(w.controls().channelList->itemText(0), QStringLiteral("01"));
    EXPECT_EQ(w.controls().channelList->itemText(15), QStringLiteral("16"));
}

TEST_F(ConverterWindow, ButtonsCarryTheirToolTips) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    const std::pair<const char*, const char*> tips[] = {
        {"1053", "Wave File"}, {"1050", "Start/Stop \"Wave In\""},
        {"1040", "Forward"},    {"1039", "Rewind"},       {"1052", "Save Settings"},
        {"1055", "Fixed Volume"}, {"1054", "Floating Volume"}, {"1049", "Auto Record"},
    };
    for (const auto& [id, text] : tips) {
        auto* widget = w.findChild<QWidget*>(QString::fromLatin1(id));
        ASSERT_NE(widget, nullptr) << id;
        EXPECT_EQ(widget->toolTip(), QString::fromLatin1(text)) << id;
    }
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("1004"))->toolTip().isEmpty());
}

TEST_F(ConverterWindow, EnterAndEscapeDoNothing) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
        QApplication::processEvents();
        EXPECT_TRUE(w.isVisible()) << key;
    }
}

TEST_F(ConverterWindow, TheProfileRestoresEveryControlAndClosingWritesItBack) {
    writeProfile(
        "[Default]\nTranspose=7\nVolume=90\nMIDI Channel=5\nMIDI Instrument=40\nTune Position=250\n"
        "Sensitivity=300\nSelectivity=600\nSharpness=700\nGate=650\nIsSingleVoice=1\nFloating Volume=0\n"
        "Auto Tune=1\nMinimal Duration=120\nMidiMustPlay=0\nSpeakerMustPlay=1\nLoop=1\nStart Wave In=0\n");
    CConverterDlg& w = open();
    const auto& c = w.controls();
    EXPECT_EQ(c.transpose->value(), 7);
    EXPECT_EQ(c.volume->value(), 90);
    EXPECT_EQ(c.channelList->currentIndex(), 5);
    EXPECT_EQ(c.instrumentList->currentText(), QStringLiteral("40 - Violin"));
    EXPECT_EQ(c.tune->value(), 250);
    EXPECT_EQ(c.sensitivity->value(), 300);
    EXPECT_EQ(c.selectivity->value(), 600);
    EXPECT_EQ(c.sharpness->value(), 700);
    EXPECT_EQ(c.gate->value(), 650);
    EXPECT_TRUE(c.singleVoice->isChecked());
    EXPECT_TRUE(c.fixedVolume->isChecked());
    EXPECT_TRUE(c.autoTune->isChecked());
    EXPECT_EQ(c.minimalDuration->text(), QStringLiteral("120"));
    EXPECT_FALSE(c.midiDeviceBox->isChecked());
    EXPECT_TRUE(c.speakerBox->isChecked());
    EXPECT_EQ(c.loop->state(), 1);
    EXPECT_EQ(c.waveIn->state(), 0);

    // The user moves a few controls; closing writes what they show.
    c.gate->setValue(640);
    c.transpose->setValue(-3);
    c.minimalDuration->setText(QStringLiteral("80"));
    c.poliphony->click();
    EXPECT_TRUE(w.close());

    SettingsModel saved;
    loadSettings(Profile(profilePath()).read(), saved);
    EXPECT_EQ(saved.gatePosition, 640);
    EXPECT_EQ(saved.transpose, -3);
    EXPECT_EQ(saved.minimalDurationMs, 80);
    EXPECT_EQ(saved.singleVoice, 0);
    EXPECT_EQ(saved.midiInstrument, 40);
    EXPECT_EQ(saved.tunePosition, 250);
    WindowSettings window;
    loadWindowSettings(Profile(profilePath()).read(), window, true);
    EXPECT_EQ(window.midiMustPlay, 0);
    EXPECT_EQ(window.speakerMustPlay, 1);
    EXPECT_EQ(window.loop, 1);
}

// A profile that cannot be written on close is said, with the file and the
// system's reason; the window closes all the same.
TEST_F(ConverterWindow, AProfileThatCannotBeSavedOnCloseIsSaid) {
    CConverterDlg& w = open();
    fs::remove(profilePath());
    fs::create_directory(profilePath());
    QStringList texts;
    QStringList causes;
    QTimer::singleShot(20, [&] {
        answerNextMessage(QMessageBox::Ok, &texts);
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(shown); box != nullptr && box->isVisible())
                causes << box->informativeText();
    });
    EXPECT_TRUE(w.close());
    EXPECT_EQ(texts, QStringList{QStringLiteral("Can't save the settings in ") +
                                 QString::fromStdString(profilePath().string())});
    EXPECT_EQ(causes, QStringList{QString::fromLocal8Bit(std::strerror(EISDIR))});
}

// "Align Onsets" is in the context menu of the buttons that record; the
// profile key of that name turns it on at start-up and closing writes it back.
TEST_F(ConverterWindow, AlignOnsetsFollowsTheProfileAndTheMenu) {
    writeProfile("[Default]\nStart Wave In=0\nAlign Onsets=1\n");
    CConverterDlg& w = open();
    const auto& c = w.controls();
    ASSERT_NE(c.alignOnsets, nullptr);
    EXPECT_EQ(c.alignOnsets->text(), QStringLiteral("Align Onsets"));
    for (QWidget* button : std::initializer_list<QWidget*>{c.waveFile, c.record, c.autoRecord}) {
        EXPECT_EQ(button->contextMenuPolicy(), Qt::ActionsContextMenu);
        EXPECT_TRUE(button->actions().contains(c.alignOnsets));
    }
    EXPECT_TRUE(c.alignOnsets->isChecked());
    EXPECT_TRUE(w.session().state().alignOnsets);

    c.alignOnsets->trigger();
    EXPECT_FALSE(w.session().state().alignOnsets);
    EXPECT_TRUE(w.close());
    WindowSettings window;
    loadWindowSettings(Profile(profilePath()).read(), window, true);
    EXPECT_EQ(window.alignOnsets, 0);
    EXPECT_NE(Profile(profilePath()).read().readInt("Default", "Align Onsets", -1), -1);
}

// "Low Latency" sits beside it; the analysis's key of that name turns the
// low-latency decision on at start-up, and closing writes it back once used.
TEST_F(ConverterWindow, LowLatencyFollowsTheProfileAndTheMenu) {
    writeProfile("[Default]\nStart Wave In=0\nLow Latency=1\n");
    CConverterDlg& w = open();
    const auto& c = w.controls();
    ASSERT_NE(c.lowLatency, nullptr);
    EXPECT_EQ(c.lowLatency->text(), QStringLiteral("Low Latency"));
    for (QWidget* button : std::initializer_list<QWidget*>{c.waveFile, c.record, c.autoRecord})
        EXPECT_TRUE(button->actions().contains(c.lowLatency));
    EXPECT_TRUE(c.lowLatency->isChecked());
    EXPECT_EQ(w.session().settings().lowLatency, 1);

    c.lowLatency->trigger();
    EXPECT_EQ(w.session().settings().lowLatency, 0);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Profile(profilePath()).read().readInt("Default", "Low Latency", -1), 0);
}

// "Pitch Bend" follows it: the profile's key (with its range) turns it on
// at start-up, the menu turns it off, and closing writes it back.
TEST_F(ConverterWindow, PitchBendFollowsTheProfileAndTheMenu) {
    writeProfile("[Default]\nStart Wave In=0\nPitch Bend=1\nPitch Bend Range=12\n");
    CConverterDlg& w = open();
    const auto& c = w.controls();
    ASSERT_NE(c.pitchBend, nullptr);
    EXPECT_EQ(c.pitchBend->text(), QStringLiteral("Pitch Bend"));
    for (QWidget* button : std::initializer_list<QWidget*>{c.waveFile, c.record, c.autoRecord})
        EXPECT_TRUE(button->actions().contains(c.pitchBend));
    EXPECT_TRUE(c.pitchBend->isChecked());
    EXPECT_EQ(w.session().settings().pitchBend, 1);
    EXPECT_EQ(w.session().settings().pitchBendRange, 12);

    c.pitchBend->trigger();
    EXPECT_EQ(w.session().settings().pitchBend, 0);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Profile(profilePath()).read().readInt("Default", "Pitch Bend", -1), 0);
    EXPECT_EQ(Profile(profilePath()).read().readInt("Default", "Pitch Bend Range", -1), 12);
}

TEST_F(ConverterWindow, MinimalDurationRevertsWhatItCannotTake) {
    writeProfile("[Default]\nStart Wave In=0\nMinimal Duration=120\n");
    CConverterDlg& w = open();
    QLineEdit* edit = w.controls().minimalDuration;
    edit->setText(QStringLiteral("007"));
    EXPECT_EQ(edit->text(), QStringLiteral("120"));
    edit->setText(QStringLiteral("194783097"));
    EXPECT_EQ(w.session().settings().minimalDurationMs, 194783097);
    edit->setText(QStringLiteral("0"));
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(w.session().settings().minimalDurationMs, 0);
}

TEST_F(ConverterWindow, CancelAtSaveMidiRecordKeepsTheWindowAndWritesNothing) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    Session& s = w.session();
    ASSERT_TRUE(s.startRecording());
    s.keyboardNoteOn(47);
    s.keyboardNoteOff(47);
    ASSERT_EQ(s.finishRecording().outcome, RecordOutcome::TrackAdded);
    const std::string before = [&] {
        std::ifstream in(profilePath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    answerNextMessage(QMessageBox::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    std::ifstream in(profilePath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);

    answerNextMessage(QMessageBox::No);
    EXPECT_TRUE(w.close());
}

// A WAV file converted in the window and saved gives the bytes the
// command-line converter writes for the same file and settings.
TEST_F(ConverterWindow, AConversionSavedFromTheWindowMatchesTheConverter) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    const std::vector<test::MelodyNote> melody = {{60, 200, 400}, {64, 700, 400}, {67, 1200, 400}, {72, 1700, 400}};
    const std::string wave = (folder_ / "melody.wav").string();
    ASSERT_TRUE(test::writeWave(wave, test::renderMelody(melody, 2400, 22050, 12000), 22050));

    Session& s = w.session();
    ASSERT_TRUE(s.convert(wave));
    ASSERT_EQ(w.controls().waveFile->state(), 1);
    // The end of the conversion as the window draws it: the Wave File button
    // released and the position at the end.
    ASSERT_TRUE(waitUntil([&] { return w.controls().waveFile->state() == 0; }));
    ASSERT_FALSE(s.converting());
    EXPECT_EQ(w.controls().position->value(), w.controls().position->maximum());
    const std::string out = (folder_ / "melody.mid").string();
    ASSERT_TRUE(s.saveDocument(out).ok);
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(out), bytes(std::string(REVIV_GOLDEN_DIR) + "/melody-22050-fallback.mid"));
}

// While a file converts, the time display shows the file's length and the
// slider moves along it; at the end both show the new document.
TEST_F(ConverterWindow, TheSliderMovesDuringAConversion) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    std::vector<test::MelodyNote> melody;
    for (int i = 0; i < 1200; ++i) melody.push_back({60 + i % 12, 200 + i * 500, 400});  // ten minutes
    const std::string wave = (folder_ / "long.wav").string();
    ASSERT_TRUE(test::writeWave(wave, test::renderMelody(melody, 601000, 11025, 12000), 11025));

    Session& s = w.session();
    ASSERT_TRUE(s.convert(wave));
    std::vector<int> seen;
    uint32_t fileLength = 0;
    ASSERT_TRUE(waitUntil([&] {
        if (w.controls().waveFile->state() == 0) return true;
        seen.push_back(w.controls().position->value());
        fileLength = std::max(fileLength, w.controls().time->lengthMs());
        return false;
    }, std::chrono::seconds(300)));  // ten minutes of audio take most of a minute under the thread sanitizer
    EXPECT_EQ(fileLength, 601000u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int v) { return v > 0 && v < 1000; }))
        << "the slider never stood between its ends";
    EXPECT_EQ(w.controls().position->value(), w.controls().position->maximum());
    EXPECT_EQ(w.controls().time->positionMs(), w.controls().time->lengthMs());
}

// A take recorded live ends with the time display on the new document: the
// position within its length, not where the record clock stopped.
TEST_F(ConverterWindow, AfterATakeThePositionLiesWithinTheLength) {
    writeProfile("[Default]\nStart Wave In=1\n");
    CConverterDlg& w = open();
    Session& s = w.session();
    ASSERT_TRUE(s.inputActive());
    FakeWaveInDevice* device = waveIn_.device();
    ASSERT_NE(device, nullptr);

    w.controls().record->click();
    ASSERT_TRUE(s.recording());
    const std::vector<test::MelodyNote> melody = {{60, 200, 400}, {64, 700, 400}, {67, 1200, 400}};
    std::vector<int16_t> sound = test::renderMelody(melody, 2400, 11025, 12000);
    // A second of silence after the melody: the take runs on past its last note.
    sound.resize(sound.size() + 11025, 0);
    for (size_t at = 0; at < sound.size(); at += 110)
        device->deliver(sound.data() + at, std::min<size_t>(110, sound.size() - at));
    ASSERT_TRUE(waitUntil([&] { return w.controls().time->positionMs() >= 3000; }));
    w.controls().record->click();
    ASSERT_FALSE(s.recording());

    ASSERT_NE(s.state().player, TransportState::NoDocument) << "the take became the document";
    const uint32_t length = s.state().lengthMs;
    EXPECT_GT(length, 1000u);
    EXPECT_LT(length, 3000u);
    EXPECT_EQ(w.controls().time->lengthMs(), length);
    EXPECT_LE(w.controls().time->positionMs(), length);
    EXPECT_FALSE(w.controls().time->recording());
}

// The mixer button starts the desktop's mixer and is named after it; the
// MIDI Editor button opens a copy of the document with the desktop's program
// for MIDI files. Stand-ins on the search path play the desktop's programs.
TEST_F(ConverterWindow, TheMixerAndMidiEditorButtonsLeadToTheDesktopsPrograms) {
    const fs::path bin = folder_ / "bin";
    fs::create_directories(bin);
    const auto script = [&](const char* name, const std::string& body) {
        std::ofstream(bin / name) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(bin / name, fs::perms::owner_all);
    };
    script("pavucontrol", "echo started > '" + (folder_ / "mixer").string() + "'");
    script("xdg-mime", "echo midi-editor.desktop");
    script("xdg-open", "/bin/cp \"$1\" '" + (folder_ / "opened.mid").string() + "'");
    const QByteArray searchPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    Session& s = w.session();

    EXPECT_EQ(w.controls().mixer->toolTip(), QStringLiteral("pavucontrol"));
    w.controls().mixer->click();
    EXPECT_TRUE(waitUntil([&] { return fs::exists(folder_ / "mixer"); }));

    QStringList shown;
    answerNextMessage(QMessageBox::Ok, &shown);
    w.controls().midiEditor->click();
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }));
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The document is empty"))) << shown[0].toStdString();

    const std::string file = (folder_ / "song.mid").string();
    const test::Bytes smf = test::smfFile(0, 96, {[] {
        test::Bytes track;
        for (const test::Bytes& e : {test::event(0, {0x90, 60, 0x40}), test::event(96, {0x80, 60, 0}), test::endOfTrack()})
            track.insert(track.end(), e.begin(), e.end());
        return track;
    }()});
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()),
                                                static_cast<std::streamsize>(smf.size()));
    ASSERT_TRUE(s.openDocument(file));
    w.controls().midiEditor->click();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(folder_ / "opened.mid") && fs::file_size(folder_ / "opened.mid") > 0; }));
    std::ifstream opened(folder_ / "opened.mid", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}).substr(0, 4), "MThd");

    // A desktop without either program: the messages say what is missing.
    fs::remove_all(bin);
    fs::create_directories(bin);
    shown.clear();
    answerNextMessage(QMessageBox::Ok, &shown);
    w.controls().mixer->click();
    // The line under the mixer's message names the mixers looked for.
    // Earlier boxes of this window may not be gone yet (they close on their
    // own): the mixer's is the one with its message.
    const QMessageBox* mixerBox = nullptr;
    for (const QMessageBox* box : w.findChildren<QMessageBox*>())
        if (box->text().contains(QStringLiteral("sound mixer"))) mixerBox = box;
    ASSERT_NE(mixerBox, nullptr);
    for (const char* mixer : {"pavucontrol", "pwvucontrol", "gnome-control-center", "systemsettings"})
        EXPECT_TRUE(mixerBox->informativeText().contains(QLatin1String(mixer))) << mixer;
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }));
    answerNextMessage(QMessageBox::Ok, &shown);
    w.controls().midiEditor->click();
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
    qputenv("PATH", searchPath);
    EXPECT_EQ(shown[0].toStdString(), "Attempt to run a sound mixer failed");
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("No program for MIDI files"))) << shown[1].toStdString();
}

// Capture that cannot start at start-up says so once the window is there,
// with the system's own line under the message.
TEST_F(ConverterWindow, ADeviceFailingAtStartSpeaksOnceTheWindowIsShown) {
    writeProfile("[Default]\nStart Wave In=1\n");
    waveIn_.scriptOpenResults({WaveInResult::NoServer, WaveInResult::NoServer});
    waveIn_.setFailureCause("No sound server answers at unix:/nowhere.");
    QString text, informative;
    bool windowShown = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && text.isEmpty()) {
                text = box->text();
                informative = box->informativeText();
                windowShown = window_ && window_->isVisible();
                box->button(QMessageBox::Ok)->click();
            }
    });
    answer.start();
    CConverterDlg& w = open();
    ASSERT_TRUE(waitUntil([&] { return !text.isEmpty(); }));
    EXPECT_TRUE(windowShown) << "the message came before the window";
    EXPECT_EQ(text.toStdString(), "waveInOpen: No device driver is present.");
    EXPECT_EQ(informative.toStdString(), "No sound server answers at unix:/nowhere.");
    EXPECT_FALSE(w.session().inputActive());
}

// A message about a device that has since recovered closes itself, and a
// message still open never keeps the window from closing.
TEST_F(ConverterWindow, DeviceMessagesCloseWhenTheDeviceRecoversAndNeverBlockClosing) {
    writeProfile("[Default]\nStart Wave In=1\nMidiOut Device=Port A\n");
    waveIn_.scriptOpenResults({WaveInResult::NoServer, WaveInResult::NoServer});
    CConverterDlg& w = open();
    const auto openBoxes = [&] {
        QStringList texts;
        for (QMessageBox* box : w.findChildren<QMessageBox*>())
            if (box->isVisible()) texts << box->text();
        return texts;
    };
    ASSERT_TRUE(waitUntil([&] { return openBoxes().size() == 1; }));
    EXPECT_EQ(openBoxes().front().toStdString(), "waveInOpen: No device driver is present.");
    EXPECT_TRUE(w.controls().play->isVisible()) << "the window stays usable";

    struct Step {
        const char* name;
        std::function<void()> fail, recover;
    };
    const Step steps[] = {
        {"capture", {}, [&] { waveIn_.setDevices({{0, "Microphone", "mic"}}); }},
        {"the output",
         [&] {
             outs_.failOpen(0, MidiOutResult::NoPort);
             w.controls().midiDeviceBox->click();  // off
             w.controls().midiDeviceBox->click();  // on: fails and says so
         },
         [&] {
             outs_.failOpen(0, MidiOutResult::Ok);
             waveIn_.setDevices({{0, "Microphone", "mic"}, {1, "Headset", "headset"}});
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.fail) step.fail();
        ASSERT_TRUE(waitUntil([&] { return openBoxes().size() == 1; })) << openBoxes().join("|").toStdString();
        step.recover();  // the device watch's notice
        EXPECT_TRUE(waitUntil([&] { return openBoxes().isEmpty(); })) << openBoxes().join("|").toStdString();
    }
    EXPECT_TRUE(w.session().inputActive());
    EXPECT_TRUE(w.session().state().midiDeviceOn);

    // A box still open: the window closes all the same, and the box with it.
    outs_.failOpen(0, MidiOutResult::NoPort);
    w.controls().midiDeviceBox->click();
    w.controls().midiDeviceBox->click();
    ASSERT_TRUE(waitUntil([&] { return openBoxes().size() == 1; }));
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(waitUntil([&] { return openBoxes().isEmpty(); }));
}

// The analysis in use is shown under the transport and changed there in
// one pick: a preset picked is applied and shown; settings moved away from
// it are the user's own.
TEST_F(ConverterWindow, TheAnalysisInUseIsShownAndChangedInOnePick) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    QComboBox* analysis = w.controls().analysisList;
    ASSERT_TRUE(analysis->isVisible());
    ASSERT_GT(analysis->count(), 2);
    EXPECT_EQ(analysis->itemText(0), QStringLiteral("Auto (any voice, any level)"));
    EXPECT_EQ(analysis->itemText(analysis->count() - 1), QStringLiteral("Own settings"));

    struct Pick {
        QString entry;
        bool automatic;
    };
    const Pick picks[] = {{QStringLiteral("Auto (any voice, any level)"), true},
                          {QStringLiteral("Whistle"), false},
                          {QStringLiteral("Voice"), false}};
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.entry.toStdString());
        const int index = analysis->findText(pick.entry);
        ASSERT_GE(index, 0);
        analysis->setCurrentIndex(index);
        Q_EMIT analysis->activated(index);
        EXPECT_EQ(w.session().settings().automatic != 0, pick.automatic);
        // The automatic analysis hears as many voices as sound: the method rests.
        EXPECT_EQ(w.controls().singleVoice->isEnabled(), !pick.automatic);
        EXPECT_EQ(w.controls().poliphony->isEnabled(), !pick.automatic);
        EXPECT_EQ(analysis->currentText(), pick.entry);
        EXPECT_TRUE(analysis->toolTip().contains(pick.entry)) << analysis->toolTip().toStdString();
    }
    // A slider moved: the settings are the user's own, shown within half a second.
    w.controls().sensitivity->setValue(w.controls().sensitivity->value() + 100);
    EXPECT_TRUE(waitUntil([&] { return analysis->currentText() == QStringLiteral("Own settings"); }));
}

// Long names are cut in no list: a popup is as wide as its longest entry and
// each entry, and the list itself, carries its full name as a tooltip.
TEST_F(ConverterWindow, ListsShowFullNames) {
    const std::string longName = "Monitor of Null Output (in.more.than.the.list.can.show.monitor)";
    waveIn_.setDevices({{0, longName, "long.monitor"}});
    writeProfile("[Default]\nStart Wave In=0\nWaveIn Device=" + longName + "\n");
    CConverterDlg& w = open();
    for (QComboBox* list : {w.controls().waveInList, w.controls().midiOutList, w.controls().instrumentList,
                            w.controls().analysisList}) {
        SCOPED_TRACE(list->objectName().toStdString());
        const QFontMetrics metrics(list->view()->font());
        for (int i = 0; i < list->count(); ++i) {
            EXPECT_EQ(list->itemData(i, Qt::ToolTipRole).toString(), list->itemText(i));
            EXPECT_GT(list->view()->minimumWidth(), metrics.horizontalAdvance(list->itemText(i))) << i;
        }
        EXPECT_GE(list->view()->minimumWidth(), list->width());
    }
    EXPECT_EQ(w.controls().waveInList->currentText().toStdString(), longName);
    EXPECT_EQ(w.controls().waveInList->toolTip().toStdString(), longName);
}

// Each kind of file dialog starts where that kind of file was last taken;
// audio and MIDI files start in the user's music folder until then, never in
// an empty folder beside the profile.
TEST_F(ConverterWindow, FileDialogsStartWhereThatKindOfFileWasLastTaken) {
    const fs::path home = folder_ / "home";
    const fs::path songs = folder_ / "songs";
    fs::create_directories(home / "Music");
    fs::create_directories(songs);
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();

    // Answers the next file dialog: notes where it started, then takes
    // `choice` (typed in, as a user may) or cancels.
    QString startedIn;
    std::string choice;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            if (startedIn.isEmpty()) startedIn = dialog->directory().absolutePath();
            if (choice.empty()) {
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return;
            }
            if (!typeIntoFileDialog(dialog, choice)) continue;
        }
    });
    answer.start();
    const auto dialogStart = [&](QPushButton* button, const std::string& take = {}) {
        startedIn.clear();
        choice = take;
        button->click();
        EXPECT_TRUE(waitUntil([&] { return !w.session().converting() && w.controls().waveFile->state() == 0; }));
        return startedIn.toStdString();
    };
    struct Step {
        const char* name;
        QPushButton* button;
        std::string take;  // empty: cancelled
        fs::path startsIn;
    };
    const std::string tune = (songs / "tune.wav").string();
    std::ofstream(tune) << "not audio";
    const Step steps[] = {
        {"audio, first time", w.controls().waveFile, tune, home / "Music"},
        {"audio, where the last one was taken", w.controls().waveFile, {}, songs},
        {"MIDI files are a kind of their own", w.controls().open, {}, home / "Music"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(dialogStart(step.button, step.take), step.startsIn.string());
        // The refusal of a file that is no audio, if one came.
        for (QMessageBox* box : w.findChildren<QMessageBox*>()) box->close();
    }
    qputenv("HOME", savedHome);
}

// The arrow and page keys move a slider's thumb the way they point, as on
// other desktop programs: a vertical slider's thumb goes up with Up, Page
// Up and Right, a horizontal one's right with Right, Up and Page Up.
TEST_F(ConverterWindow, SliderKeysMoveTheThumbTheWayTheyPoint) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    const auto& c = w.controls();
    const std::vector<QSlider*> sliders = {c.tune, c.gate, c.sensitivity, c.selectivity, c.sharpness, c.position};
    // +1: towards the right or the top of the window.
    const std::vector<std::pair<Qt::Key, int>> keys = {{Qt::Key_Up, +1},     {Qt::Key_Right, +1},
                                                       {Qt::Key_PageUp, +1}, {Qt::Key_Down, -1},
                                                       {Qt::Key_Left, -1},   {Qt::Key_PageDown, -1}};
    for (QSlider* slider : sliders) {
        SCOPED_TRACE(slider->objectName().toStdString());
        slider->setEnabled(true);
        for (const auto& [key, way] : keys) {
            SCOPED_TRACE(key);
            const int middle = (slider->minimum() + slider->maximum()) / 2;
            slider->setValue(middle);
            // Where the thumb is drawn, as the style places it: a vertical
            // slider has its minimum at the bottom unless its appearance is inverted.
            const bool upsideDown = slider->orientation() == Qt::Horizontal ? slider->invertedAppearance()
                                                                              : !slider->invertedAppearance();
            const auto thumb = [&] {
                return QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), slider->value(), 1000,
                                                       upsideDown);
            };
            const int thumbBefore = thumb();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(slider, &press);
            const int thumbAfter = thumb();
            ASSERT_NE(thumbAfter, thumbBefore);
            // A horizontal slider's positions grow to the right, a vertical one's downwards.
            const int moved = slider->orientation() == Qt::Horizontal ? thumbAfter - thumbBefore : thumbBefore - thumbAfter;
            EXPECT_EQ(moved > 0 ? +1 : -1, way);
        }
    }
}

// Closing the window during a conversion aborts it; the window closes once the
// worker has ended (asking about the partial record first), and the profile is written.
TEST_F(ConverterWindow, ClosingDuringAConversionAbortsItAndThenCloses) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    std::vector<test::MelodyNote> melody;
    for (int i = 0; i < 600; ++i) melody.push_back({60 + i % 12, 200 + i * 500, 400});  // five minutes
    const std::string wave = (folder_ / "long.wav").string();
    ASSERT_TRUE(test::writeWave(wave, test::renderMelody(melody, 301000, 11025, 12000), 11025));
    std::filesystem::remove(profilePath());

    Session& s = w.session();
    ASSERT_TRUE(s.convert(wave));
    EXPECT_FALSE(w.close());  // not yet: the conversion is aborted first
    answerNextMessage(QMessageBox::No);  // "Save MIDI Record?" for what was converted, if anything
    EXPECT_TRUE(waitUntil([&] { return !w.isVisible(); }));
    EXPECT_FALSE(s.converting());
    EXPECT_TRUE(fs::exists(profilePath())) << "closing wrote the profile";
    // Aborted, not finished: the document is far shorter than the file.
    EXPECT_LT(s.state().lengthMs,
              250000u);
}

// Moving a playing file to an output that cannot open: the window says so
// and shows the stopped player; live notes keep working.
TEST_F(ConverterWindow, PlaybackMovedToAFailingOutputStopsWithItsMessage) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    Session& s = w.session();
    std::vector<test::Bytes> notes;
    for (int i = 0; i < 200; ++i) notes.push_back(test::event(i == 0 ? 0 : 96, {0x90, 60, 0x40}));
    notes.push_back(test::endOfTrack());
    const std::string file = (folder_ / "long.mid").string();
    test::Bytes track;
    for (const test::Bytes& e : notes) track.insert(track.end(), e.begin(), e.end());
    const test::Bytes smf = test::smfFile(0, 96, {track});
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()),
                                                static_cast<std::streamsize>(smf.size()));
    ASSERT_TRUE(s.openDocument(file));
    QComboBox* outputs = w.controls().midiOutList;
    outputs->setCurrentIndex(outputs->findText("Port A"));
    w.controls().play->click();
    ASSERT_EQ(s.state().player, TransportState::Playing);

    outs_.failOpen(1, MidiOutResult::NoSuchDevice);
    // The note output's message for the port it cannot open and the move's;
    // both are open at once, and either may be answered first.
    QStringList shown;
    answerNextMessage(QMessageBox::Ok, &shown, 2);
    outputs->setCurrentIndex(outputs->findText("Port B"));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
    shown.sort();
    EXPECT_EQ(shown[0].toStdString(), "Preroll of MIDI file failed");
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("midiOutOpen: "))) << shown[1].toStdString();
    EXPECT_EQ(s.state().player, TransportState::Stopped);
    EXPECT_FALSE(w.controls().stop->isEnabled());
}

// The Wave File button's dialog offers the WAV files and every audio file;
// a file no decoder reads is refused with the WAV message and the reason
// under it, and a FLAC file becomes the document.
TEST_F(ConverterWindow, TheWaveFileButtonTakesAnyAudioFile) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    Session& s = w.session();
    const std::string letter = (folder_ / "letter.mp3").string();
    std::ofstream(letter) << "Not a song.\n";
    const std::string flac = (folder_ / "melody.flac").string();
    const std::vector<test::MelodyNote> melody = {{60, 200, 400}, {64, 700, 400}, {67, 1200, 400}, {72, 1700, 400}};
    const std::vector<int16_t> samples = test::renderMelody(melody, 2400, 44100, 12000);
    ASSERT_TRUE(test::writeSoundFile(flac, test::SoundFormat::Flac, 44100, 1, std::span<const int16_t>(samples)));

    // Polls for the file dialog and answers it with `choice`, and for a
    // message box, whose texts it keeps before closing it.
    QStringList filters;
    QString text, informative, proposed;
    std::string choice;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible()) continue;
            if (auto* dialog = qobject_cast<QFileDialog*>(widget);
                dialog && dialog->acceptMode() == QFileDialog::AcceptSave) {
                proposed = dialog->selectedFiles().value(0);
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            } else if (dialog && !choice.empty()) {
                filters = dialog->nameFilters();
                if (!typeIntoFileDialog(dialog, choice)) continue;
            } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                text = box->text();
                informative = box->informativeText();
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    answer.start();
    // The window's own end of the conversion: the Wave File button released.
    const auto waitForTheEnd = [&] {
        ASSERT_TRUE(waitUntil([&] { return w.controls().waveFile->state() == 0 && !s.converting(); }));
    };

    choice = letter;
    w.controls().waveFile->click();
    waitForTheEnd();
    ASSERT_TRUE(waitUntil([&] { return !text.isEmpty(); }));
    // Every format read is offered first, so that none is hidden.
    EXPECT_TRUE(filters.value(0).startsWith("Audio Files (")) << filters.join("|").toStdString();
    for (const char* pattern : {"*.wav", "*.flac", "*.ogg", "*.opus", "*.mp3", "*.aiff"})
        EXPECT_TRUE(filters.value(0).contains(QString::fromLatin1(pattern))) << pattern;
    EXPECT_EQ(filters.value(1), "Wave Files (*.wav)");
    EXPECT_EQ(filters.value(2), "All Files (*)");
    // One truth: the formats read are listed once, the line under it names
    // the file and the decoder's reason.
    EXPECT_EQ(text.toStdString(),
              "Bad wave file format. Supported formats: WAV of any encoding, FLAC, Ogg Vorbis, Opus, MP3 and AIFF.");
    EXPECT_TRUE(informative.startsWith(QString::fromStdString(letter + ": "))) << informative.toStdString();
    EXPECT_FALSE(informative.contains(QStringLiteral("FLAC"))) << informative.toStdString();
    EXPECT_EQ(s.state().player, TransportState::NoDocument) << "nothing recorded, no document";

    choice = flac;
    w.controls().waveFile->click();
    waitForTheEnd();
    ASSERT_FALSE(s.converting());
    EXPECT_NE(s.state().player, TransportState::NoDocument) << "the recording became the document";
    EXPECT_EQ(w.controls().position->value(), w.controls().position->maximum());

    // Its save proposes the audio file's name beside it, not one of an
    // earlier document nor a folder of the program's.
    w.controls().save->click();
    EXPECT_EQ(QFileInfo(proposed).fileName().toStdString(), "melody.mid");
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), QFileInfo(QString::fromStdString(flac)).absolutePath());
}

// The Save button's dialog replaces a MIDI file after its own question, and
// refuses to write the record over an audio file, a settings file or a link
// to one, naming the file and the reason; those keep their bytes.
TEST_F(ConverterWindow, TheRecordIsNotSavedOverAFileThatIsNoMidiFile) {
    writeProfile("[Default]\nStart Wave In=0\n");
    CConverterDlg& w = open();
    Session& s = w.session();
    const std::string flac = (folder_ / "melody.flac").string();
    const std::vector<test::MelodyNote> melody = {{60, 200, 400}, {64, 700, 400}, {67, 1200, 400}};
    const std::vector<int16_t> samples = test::renderMelody(melody, 1900, 44100, 12000);
    ASSERT_TRUE(test::writeSoundFile(flac, test::SoundFormat::Flac, 44100, 1, std::span<const int16_t>(samples)));
    const std::string settings = (folder_ / "voice.stx").string();
    std::ofstream(settings) << "[Default]\nVolume=90\n";
    const std::string link = (folder_ / "link.mid").string();
    fs::create_symlink(flac, link);

    // Answers every file dialog with `choice`, the question before replacing
    // a file with Yes, and keeps the texts of the other boxes.
    QString text, informative;
    std::string choice;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible()) continue;
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && !choice.empty()) {
                if (!typeIntoFileDialog(dialog, choice)) continue;
            }
        }
        // The dialog's own question is a box of the dialog, not a window of its own.
        for (QMessageBox* box : w.findChildren<QMessageBox*>()) {
            if (!box->isVisible()) continue;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                yes->click();
            } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                text = box->text();
                informative = box->informativeText();
                ok->click();
            }
        }
    });
    answer.start();

    choice = flac;
    w.controls().waveFile->click();
    ASSERT_TRUE(waitUntil([&] { return w.controls().waveFile->state() == 0 && !s.converting(); }));
    ASSERT_NE(s.state().player, TransportState::NoDocument) << "the recording became the document";

    const auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Case {
        std::string file;
        std::string reason;
    };
    const Case refused[] = {
        {flac, " exists and is not a MIDI file"},
        {settings, " exists and is not a MIDI file"},
        {link, " is a link to a file that is not a MIDI file"},
        {profilePath().string(), " is the program's settings file"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.file);
        const std::string before = bytesOf(c.file);
        text.clear();
        informative.clear();
        choice = c.file;
        w.controls().save->click();
        ASSERT_TRUE(waitUntil([&] { return !text.isEmpty(); }));
        EXPECT_EQ(text.toStdString(), "The record was not saved.");
        EXPECT_EQ(informative.toStdString().rfind(c.file + c.reason, 0), 0u) << informative.toStdString();
        EXPECT_EQ(bytesOf(c.file), before);
    }
    EXPECT_TRUE(s.state().recordModified);

    // A new file; then over another MIDI file, after the dialog's question.
    const std::string midi = (folder_ / "take.mid").string();
    text.clear();
    choice = midi;
    w.controls().save->click();
    ASSERT_TRUE(waitUntil([&] { return choice.empty(); }));
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_FALSE(s.state().recordModified);
    const std::string saved = bytesOf(midi);
    EXPECT_EQ(saved.rfind("MThd", 0), 0u);
    std::ofstream(midi, std::ios::binary | std::ios::trunc)
        << std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26);
    text.clear();
    choice = midi;
    w.controls().save->click();
    ASSERT_TRUE(waitUntil([&] { return choice.empty(); }));
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_EQ(bytesOf(midi), saved);
}

}  // namespace
}  // namespace reviv
