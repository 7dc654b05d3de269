/*
 * Tests how a SettingsModel reaches a NoteDetector and comes back. loadSettings fills the model
 * from a profile and startEngine applies it. applyOpenedSettings and openSettingsFile apply a file
 * opened later, and collectEngineSettings copies the engine's values into the model for
 * saveSettings. The tests read the detector's state only while holding its mutex.
 */
#include "settings/EngineSettings.h"

#include "settings/SettingsIo.h"

#include "RecordingListener.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <mutex>

namespace reviv {
namespace {

using test::RecordingListener;
using test::TempFolder;

// The factor by which the expected auto-tune sums below are scaled, besides the squared level and
// the leak.
constexpr float tuneSmoothingGain = 20.5496f;

TEST(EngineSettings, StartUpAppliesEveryLoadedValue) {
    TempFolder dir;
    Profile profile(dir / "Revivaruvivodi.cfg");
    const WriteResult written = profile.update([](IniDocument& doc) {
        doc.setInt("Default", "Transpose", 5);
        doc.setInt("Default", "MIDI Channel", 2);
        doc.setInt("Default", "Volume", 90);
        doc.setInt("Default", "Gate", 1000);
        doc.setInt("Default", "Filter 47 Scale", 500);
        doc.setInt("Default", "Not muted 3", 0);
        doc.setInt("Default", "Sensitivity", 0);
        return true;
    });
    ASSERT_TRUE(written);
    // Keys not written to the file take their defaults in the model, so the checks below also
    // cover untouched notes such as 4 and 46.
    SettingsModel model;
    loadSettings(profile, model);
    NoteDetector d;
    startEngine(d, 100, model);

    EXPECT_EQ(model.notMuted[3], 0);  // for the note output
    EXPECT_EQ(model.notMuted[4], 1);
    std::lock_guard lock(d.mutex());
    // The file's transpose 5, channel 2 and volume 90 show up in the first three fields.
    EXPECT_EQ(d.outputControls(), (OutputControls{5, 2, 90, 0, 0, 2}));
    // Filter 47 at position 500 gives a gain of exactly 1. Note 46 keeps its default position and
    // gets about 2.657.
    EXPECT_FLOAT_EQ(d.note(47).equalizerGain, 1.0f);
    EXPECT_NEAR(d.note(46).equalizerGain, 2.657f, 0.001f);
    // Gate 1000 maps to 0 pixels and sensitivity 0 maps to the value 1000: both scales run
    // opposite to their positions.
    EXPECT_EQ(d.gatePixels(), 0);
    EXPECT_EQ(d.settings().sensitivityValue, 1000);
    EXPECT_NEAR(d.inputScale(), 0.00188092f * 512, 0.0001f);
    EXPECT_NEAR(d.note(47).stateCoef00, -0.891031f, 1e-6f);
    EXPECT_NEAR(d.neighbourLeak(), 0.2749f, 0.0001f);
}

TEST(EngineSettings, TheLoadResetsAutoTuneWithTheSelectivityOfThatMoment) {
    // At start-up the sums come from the initial leak 0.7; when a settings
    // file is opened, from the selectivity in force before the file.
    const float h2 = 100.0f * 100.0f;
    // A default model has selectivity 500, so the leak after start-up is the 0.2749 read below.
    NoteDetector d;
    SettingsModel model;
    startEngine(d, 100, model);
    {
        std::lock_guard lock(d.mutex());
        // The low sum is h2 * 0.7 * 0.7 * gain, so 0.49 * 10000 * 20.5496 is about 100693.
        EXPECT_NEAR(d.autoTuneLow(), h2 * 0.49f * tuneSmoothingGain, 1.0f);
        EXPECT_NEAR(d.autoTuneMid(), h2 * tuneSmoothingGain, 1.0f);
    }
    float leakBefore = 0;
    {
        std::lock_guard lock(d.mutex());
        leakBefore = d.neighbourLeak();  // 0.2749 at selectivity 500
    }
    // Only the model changes here. The engine keeps the leak of selectivity 500 until
    // applyOpenedSettings runs.
    model.selectivityPosition = 0;
    RecordingListener outputs;
    applyOpenedSettings(d, model, outputs);
    std::lock_guard lock(d.mutex());
    EXPECT_NEAR(d.autoTuneLow(), h2 * leakBefore * leakBefore * tuneSmoothingGain, 0.1f);
    // After the reset the high sum equals the low sum, since both come from the same leak.
    EXPECT_FLOAT_EQ(d.autoTuneHigh(), d.autoTuneLow());
    EXPECT_NEAR(d.neighbourLeak(), 0.788f, 0.001f);  // the new, wider filters, computed after the reset
}

TEST(EngineSettings, OpeningASettingsFileSilencesUnderTheNewControlsAndForgetsTheNotes) {
    TempFolder dir;
    NoteDetector d;
    SettingsModel model;
    startEngine(d, 100, model);
    {
        std::lock_guard lock(d.mutex());
        // Two sounding notes give the all-off step something to end.
        d.note(47).detectedOn = 1;
        d.note(60).detectedOn = 1;
    }
    SettingsModel saved;
    saved.transpose = 12;
    saved.midiChannel = 9;
    saved.midiInstrument = 40;
    // The file's harmonic weights make the second weight 0, which is checked at the end.
    saved.harmonicScale = {1, 0, 0, 0};
    Profile file(dir / "a.stx");
    ASSERT_TRUE(saveSettings(file, saved));

    RecordingListener outputs(&d);
    openSettingsFile(file, model, d, outputs);

    // The program change carries the file's channel 9 and instrument 40, and it comes after the
    // all-off.
    EXPECT_EQ(outputs.events, (std::vector<std::string>{"all off", "program 9 40"}));
    // The outputs end the sounding notes with the words they sounded with and
    // take the file's controls in the same locked step.
    EXPECT_EQ(outputs.offNotes, (std::vector<int>{47, 60}));
    EXPECT_EQ(outputs.controlsAtOff.transpose, 12);
    EXPECT_EQ(outputs.controlsAtOff.channel, 9);
    // Every model field is replaced by the file's value.
    EXPECT_EQ(model, saved);
    std::lock_guard lock(d.mutex());
    // Opening the file forgets every detected note and returns to voice 0.
    for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(d.note(i).detectedOn, 0) << i;
    EXPECT_EQ(d.currentVoice(), 0);
    EXPECT_FLOAT_EQ(d.harmonicWeight(1), 0.0f);
}

TEST(EngineSettings, CollectedEngineValuesAreWhatASaveWrites) {
    TempFolder dir;
    NoteDetector d;
    SettingsModel model;
    // These two values are not set on the engine, yet they survive collectEngineSettings and the
    // save unchanged.
    model.minimalDurationMs = 77;
    model.midiInstrument = 5;
    startEngine(d, 100, model);
    d.setTunePosition(250);
    d.setEqualizer(5, 1234);
    // The engine raises the first weight to 1 and a negative weight to 0, and those adjusted
    // values are what get saved.
    d.setHarmonicScale({0, -3, 500, 200});
    d.setGatePosition(100);
    d.setSensitivityPosition(300);

    collectEngineSettings(d, model);
    Profile profile(dir / "Revivaruvivodi.cfg");
    ASSERT_TRUE(saveSettings(profile, model));
    SettingsModel reread;
    loadSettings(profile, reread);

    SettingsModel expected;
    expected.minimalDurationMs = 77;
    expected.midiInstrument = 5;
    expected.tunePosition = 250;
    expected.equalizerPos[5] = 1234;
    expected.harmonicScale = {1, 0, 500, 200};  // raised by the engine, saved so
    expected.gatePosition = 100;
    expected.sensitivityPosition = 300;
    EXPECT_EQ(reread, expected);
}

}  // namespace
}  // namespace reviv
