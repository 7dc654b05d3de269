/*
 * Tests how SettingsModel and WindowSettings map onto the [Default] section of an IniDocument.
 * When loading, each key is checked against its range. An invalid or absent key either takes its
 * fallback or, for a few keys, keeps the model's current value. Saving writes the keys in a fixed
 * order and updates an existing file in place, keeping foreign keys and sections. The program's
 * own keys are written only once they are used. The last tests check that shipped presets load as
 * written, and check the order of keys written when the window closes.
 */
#include "settings/SettingsIo.h"
#include "settings/EngineSettings.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace reviv {
namespace {

using test::slurp;
using test::spill;
using test::TempFolder;

// A model whose every value differs from the key's fallback, so a test sees
// whether a load took the stored value, the fallback or kept the current one.
SettingsModel unusualModel() {
    SettingsModel m;
    m.autoTune = 1;
    m.singleVoice = 1;
    m.floatingVolume = 0;
    m.transpose = 5;
    m.volume = 50;
    m.midiChannel = 3;
    m.midiInstrument = 9;
    m.tunePosition = 10;
    m.sensitivityPosition = 1;
    m.selectivityPosition = 2;
    m.sharpnessPosition = 3;
    for (int i = 0; i < NoteCount; ++i) {
        // Note 4 ends up 0 and note 87 ends up 1, so the cases can tell a kept value from the
        // fallback of 1 for both states.
        m.equalizerPos[i] = 100 + i;
        m.notMuted[i] = i % 2;
    }
    // These differ from the harmonic defaults of 900, 860, 500 and 200 that the default settings
    // text shows.
    m.harmonicScale = {700, 600, 400, 100};
    m.gatePosition = 10;
    m.minimalDurationMs = 123;
    return m;
}

// field reads back the one model value that a case's key controls.
struct KeyCase {
    const char* key;
    std::optional<std::string> stored;  // nothing: the key is absent
    std::function<int32_t(const SettingsModel&)> field;
    int32_t expected;
};

// Most keys take their fallback when absent or out of range, for example Auto Tune=2 gives 0 and
// Volume=128 gives 100. "Not muted", the harmonic scales and "Minimal Duration" instead keep the
// current value. "99999999999" does not fit 32 bits and falls back too. "Harmonic 1 Scale" needs
// at least 1, while "Harmonic 2 Scale" accepts 0.
TEST(SettingsIo, EveryKeyTakesValidValuesAndOtherwiseItsFallbackOrKeepsItsValue) {
    const auto autoTune = [](const SettingsModel& m) { return m.autoTune; };
    const auto singleVoice = [](const SettingsModel& m) { return m.singleVoice; };
    const auto floating = [](const SettingsModel& m) { return m.floatingVolume; };
    const auto transpose = [](const SettingsModel& m) { return m.transpose; };
    const auto volume = [](const SettingsModel& m) { return m.volume; };
    const auto channel = [](const SettingsModel& m) { return m.midiChannel; };
    const auto instrument = [](const SettingsModel& m) { return m.midiInstrument; };
    const auto tune = [](const SettingsModel& m) { return m.tunePosition; };
    const auto sensitivity = [](const SettingsModel& m) { return m.sensitivityPosition; };
    const auto selectivity = [](const SettingsModel& m) { return m.selectivityPosition; };
    const auto sharpness = [](const SettingsModel& m) { return m.sharpnessPosition; };
    const auto eq0 = [](const SettingsModel& m) { return m.equalizerPos[0]; };
    const auto eq87 = [](const SettingsModel& m) { return m.equalizerPos[87]; };
    const auto muted4 = [](const SettingsModel& m) { return m.notMuted[4]; };   // currently 0
    const auto muted87 = [](const SettingsModel& m) { return m.notMuted[87]; };  // currently 1
    const auto h1 = [](const SettingsModel& m) { return m.harmonicScale[0]; };
    const auto h2 = [](const SettingsModel& m) { return m.harmonicScale[1]; };
    const auto h4 = [](const SettingsModel& m) { return m.harmonicScale[3]; };
    const auto gate = [](const SettingsModel& m) { return m.gatePosition; };
    const auto duration = [](const SettingsModel& m) { return m.minimalDurationMs; };

    const KeyCase cases[] = {
        {"Auto Tune", "0", autoTune, 0},
        {"Auto Tune", "1", autoTune, 1},
        {"Auto Tune", "2", autoTune, 0},
        {"Auto Tune", "-777", autoTune, 0},
        {"Auto Tune", std::nullopt, autoTune, 0},
        {"IsSingleVoice", "1", singleVoice, 1},
        {"IsSingleVoice", "-1", singleVoice, 0},
        {"IsSingleVoice", std::nullopt, singleVoice, 0},
        {"Floating Volume", "0", floating, 0},
        {"Floating Volume", "1", floating, 1},
        {"Floating Volume", "2", floating, 1},
        {"Floating Volume", std::nullopt, floating, 1},
        {"Transpose", "-120", transpose, -120},
        {"Transpose", "120", transpose, 120},
        {"Transpose", "-121", transpose, 0},
        {"Transpose", "121", transpose, 0},
        {"Transpose", "-1", transpose, -1},
        {"Transpose", "letters", transpose, 0},
        {"Transpose", std::nullopt, transpose, 0},
        {"Volume", "0", volume, 0},
        {"Volume", "127", volume, 127},
        {"Volume", "128", volume, 100},
        {"Volume", "-1", volume, 100},
        {"Volume", std::nullopt, volume, 100},
        {"MIDI Channel", "15", channel, 15},
        {"MIDI Channel", "16", channel, 0},
        {"MIDI Channel", std::nullopt, channel, 0},
        {"MIDI Instrument", "127", instrument, 127},
        {"MIDI Instrument", "128", instrument, 0},
        {"MIDI Instrument", std::nullopt, instrument, 0},
        {"Tune Position", "0", tune, 0},
        {"Tune Position", "400", tune, 400},
        {"Tune Position", "401", tune, 200},
        {"Tune Position", std::nullopt, tune, 200},
        {"Sensitivity", "1000", sensitivity, 1000},
        {"Sensitivity", "1001", sensitivity, 500},
        {"Sensitivity", std::nullopt, sensitivity, 500},
        {"Selectivity", "0", selectivity, 0},
        {"Selectivity", "-1", selectivity, 500},
        {"Selectivity", std::nullopt, selectivity, 500},
        {"Sharpness", "1000", sharpness, 1000},
        {"Sharpness", "99999999999", sharpness, 500},
        {"Sharpness", std::nullopt, sharpness, 500},
        {"Filter 0 Scale", "0", eq0, 0},
        {"Filter 0 Scale", "2000", eq0, 2000},
        {"Filter 0 Scale", "2001", eq0, 970},
        {"Filter 0 Scale", "-1", eq0, 970},
        {"Filter 0 Scale", std::nullopt, eq0, 970},
        {"Filter 87 Scale", "1500", eq87, 1500},
        {"Not muted 4", "1", muted4, 1},
        {"Not muted 4", "2", muted4, 0},
        {"Not muted 4", std::nullopt, muted4, 0},
        {"Not muted 87", "0", muted87, 0},
        {"Not muted 87", "-777", muted87, 1},
        {"Not muted 87", std::nullopt, muted87, 1},
        {"Harmonic 1 Scale", "1", h1, 1},
        {"Harmonic 1 Scale", "1000", h1, 1000},
        {"Harmonic 1 Scale", "0", h1, 700},
        {"Harmonic 1 Scale", "1001", h1, 700},
        {"Harmonic 1 Scale", std::nullopt, h1, 700},
        {"Harmonic 2 Scale", "0", h2, 0},
        {"Harmonic 2 Scale", "-1", h2, 600},
        {"Harmonic 4 Scale", "1000", h4, 1000},
        {"Harmonic 4 Scale", "1500", h4, 100},
        {"Gate", "0", gate, 0},
        {"Gate", "1000", gate, 1000},
        {"Gate", "1001", gate, 800},
        {"Gate", std::nullopt, gate, 800},
        {"Minimal Duration", "0", duration, 0},
        {"Minimal Duration", "194783097", duration, 194783097},
        {"Minimal Duration", "194783098", duration, 123},
        {"Minimal Duration", "-1", duration, 123},
        {"Minimal Duration", std::nullopt, duration, 123},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored.value_or("(absent)"));
        IniDocument doc;
        if (c.stored) {
            // ASSERT makes sure a rejected set cannot pass for an absent key.
            ASSERT_TRUE(doc.set("Default", c.key, *c.stored));
        }
        // Each case starts from a fresh unusual model, so an earlier case's load cannot leak into
        // a later one.
        SettingsModel model = unusualModel();
        loadSettings(doc, model);
        EXPECT_EQ(c.field(model), c.expected);
    }
}

// The checked points show the derived values. The default 50 ms gives 551 samples. Sensitivity
// position 500 gives 500, and position 0 gives 1000. Bandwidth narrows as selectivity rises:
// 0.0762 at position 0, 0.017 at 500 and 0.00379 at 1000.
TEST(SettingsIo, DerivedEngineValuesFollowTheStoredPositions) {
    EXPECT_EQ(MaxMinimalDurationMs, 194783097);
    SettingsModel m;
    EXPECT_EQ(m.minimalDurationSamples(), 551);  // 50 ms
    EXPECT_EQ(m.sensitivityValue(), 500);
    EXPECT_DOUBLE_EQ(m.bandwidth(), 0.017);
    m.sensitivityPosition = 0;
    m.selectivityPosition = 0;
    m.minimalDurationMs = 0;
    EXPECT_EQ(m.sensitivityValue(), 1000);
    EXPECT_NEAR(m.bandwidth(), 0.0762, 0.0001);
    EXPECT_EQ(m.minimalDurationSamples(), 0);
    m.selectivityPosition = 1000;
    m.minimalDurationMs = MaxMinimalDurationMs;
    EXPECT_NEAR(m.bandwidth(), 0.00379, 0.00001);
    // At the largest allowed duration the sample count is still positive, so the conversion does
    // not overflow.
    EXPECT_GT(m.minimalDurationSamples(), 0);  // still fits 32 bits
}

// The settings keys, in the order a save writes them, with the model's
// initial values.
std::string expectedDefaultSettingsText() {
    // A default model writes none of the program's own keys, so only these keys appear.
    std::string t = "[Default]\n";
    t += "Auto Tune=0\nIsSingleVoice=0\nFloating Volume=1\nTranspose=0\nVolume=100\n";
    t += "MIDI Channel=0\nMIDI Instrument=0\nTune Position=200\nSensitivity=500\n";
    t += "Selectivity=500\nSharpness=500\n";
    for (int i = 0; i < 88; ++i) t += "Filter " + std::to_string(i) + " Scale=970\n";
    for (int i = 0; i < 88; ++i) t += "Not muted " + std::to_string(i) + "=1\n";
    t += "Harmonic 1 Scale=900\nHarmonic 2 Scale=860\nHarmonic 3 Scale=500\nHarmonic 4 Scale=200\n";
    t += "Gate=800\nMinimal Duration=50\n";
    return t;
}

TEST(SettingsIo, ANewSettingsFileHoldsExactlyTheSettingsKeysInOrder) {
    TempFolder dir;
    Profile file(dir / "voice.stx");
    ASSERT_TRUE(saveSettings(file, SettingsModel{}));
    EXPECT_EQ(slurp(file.path()), expectedDefaultSettingsText());

    const IniDocument doc = file.read();
    EXPECT_EQ(doc.sections(), std::vector<std::string>{"Default"});
    // The count is 11 single keys, 88 filter scales, 88 mute flags, 4 harmonic scales, Gate and
    // Minimal Duration: 193 keys in all.
    EXPECT_EQ(doc.keys("Default").size(), 11u + 88u + 88u + 4u + 2u);
}

TEST(SettingsIo, SaveAndLoadRestoreEveryValue) {
    TempFolder dir;
    Profile file(dir / "s.stx");
    const SettingsModel saved = unusualModel();
    ASSERT_TRUE(saveSettings(file, saved));
    SettingsModel loaded;
    loadSettings(file, loaded);
    EXPECT_EQ(loaded, saved);

    SettingsModel extremes;
    extremes.transpose = -120;
    // Each value sits on the edge of its range. Harmonics 2 and 3 may be 0, while Harmonic 1 needs
    // at least 1.
    extremes.harmonicScale = {1, 0, 0, 1000};
    extremes.minimalDurationMs = MaxMinimalDurationMs;
    extremes.equalizerPos.fill(2000);
    extremes.notMuted.fill(0);
    ASSERT_TRUE(saveSettings(file, extremes));
    // The negative value must be written as plain "-120" so it reads back unchanged.
    EXPECT_NE(slurp(file.path()).find("\nTranspose=-120\n"), std::string::npos);
    loaded = SettingsModel{};
    loadSettings(file, loaded);
    EXPECT_EQ(loaded, extremes);
}

TEST(SettingsIo, SavingOverAnExistingFileReplacesEntriesAndKeepsTheRest) {
    TempFolder dir;
    const auto path = dir / "s.stx";
    // The existing file has a comment line, a key the program does not know ("Comment") and a
    // foreign section ("[Extra]").
    spill(path, "; shared with a friend\n[Default]\nGate=5\nComment=mine\n[Extra]\nX=1\n");
    Profile file(path);
    ASSERT_TRUE(saveSettings(file, SettingsModel{}));
    ASSERT_TRUE(saveSettings(file, unusualModel()));  // a second save must not duplicate keys

    const std::string text = slurp(path);
    // rfind with position 0 tests for a prefix. Gate is replaced where it stood, "Comment" stays
    // right after it, and new keys follow the existing ones.
    EXPECT_EQ(text.rfind("; shared with a friend\n[Default]\nGate=10\nComment=mine\nAuto Tune=1\n", 0), 0u);
    EXPECT_NE(text.find("\n[Extra]\nX=1\n"), std::string::npos);
    const IniDocument doc = IniDocument::parse(text);
    // The extra 1 is "Comment", which every save keeps.
    EXPECT_EQ(doc.keys("Default").size(), 11u + 88u + 88u + 4u + 2u + 1u);
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"Default", "Extra"}));
}

// A file that cannot be read gives fallbacks to most keys. "Not muted", the harmonic scales and
// "Minimal Duration" keep the model's values.
TEST(SettingsIo, AMissingSettingsFileGivesFallbacksButKeepsTheKeptValues) {
    TempFolder dir;
    SettingsModel model = unusualModel();
    loadSettings(Profile(dir / "none.stx"), model);

    SettingsModel expected;  // every fallback ...
    expected.notMuted = unusualModel().notMuted;  // ... except the values kept current
    expected.harmonicScale = unusualModel().harmonicScale;
    expected.minimalDurationMs = unusualModel().minimalDurationMs;
    EXPECT_EQ(model, expected);
}

// Invalid window flags take their fallbacks, and the "stale" device name is replaced by the
// default when the key is absent. With no speaker available, SpeakerMustPlay=1 still loads as 0.
TEST(SettingsIo, WindowKeysTakeTheirFallbacksAndTheSpeakerNeedsASpeaker) {
    struct Case {
        const char* name;
        std::string text;
        bool speakerAvailable;
        WindowSettings expected;
    };
    WindowSettings stored;
    stored.waveInDevice = "Built-in Audio Analog Stereo";
    stored.midiOutDevice = "Synth input port (128:0)";
    stored.midiMustPlay = 0;
    stored.speakerMustPlay = 1;
    stored.startWaveIn = 0;
    stored.loop = 1;
    WindowSettings noSpeaker = stored;
    noSpeaker.speakerMustPlay = 0;
    const Case cases[] = {
        {"absent", "", true, WindowSettings{}},
        {"all set", "[Default]\nWaveIn Device=Built-in Audio Analog Stereo\nMidiOut Device=Synth input port (128:0)\n"
                    "MidiMustPlay=0\nSpeakerMustPlay=1\nStart Wave In=0\nLoop=1\n",
         true, stored},
        {"no speaker", "[Default]\nWaveIn Device=Built-in Audio Analog Stereo\nMidiOut Device=Synth input port (128:0)\n"
                       "MidiMustPlay=0\nSpeakerMustPlay=1\nStart Wave In=0\nLoop=1\n",
         false, noSpeaker},
        {"invalid", "[Default]\nMidiMustPlay=2\nSpeakerMustPlay=-777\nStart Wave In=5\nLoop=x\n", true, WindowSettings{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSettings w;
        w.waveInDevice = "stale";
        loadWindowSettings(IniDocument::parse(c.text), w, c.speakerAvailable);
        EXPECT_EQ(w, c.expected);
    }
    // "SpeakerMustPlay" keeps the current flag when absent.
    WindowSettings current;
    current.speakerMustPlay = 1;
    // An empty document has no "SpeakerMustPlay" key, so the current 1 must survive.
    loadWindowSettings(IniDocument{}, current, true);
    EXPECT_EQ(current.speakerMustPlay, 1);
}

// "Align Onsets" is our own key: read like the other flags, written only once
// it was on (or is already in the profile), so other profiles keep their keys.
TEST(SettingsIo, AlignOnsetsIsWrittenOnlyOnceUsed) {
    // -1 means the key is absent, because the readInt below uses -1 as its fallback.
    const struct {
        const char* name;
        std::string text;
        int32_t value;      // what the window sets before writing
        int32_t expected;   // -1: the key is not written
    } cases[] = {
        {"never used", "", 0, -1},
        {"turned on", "", 1, 1},
        {"turned off again", "[Default]\nAlign Onsets=1\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument doc = IniDocument::parse(c.text);
        WindowSettings w;
        w.alignOnsets = c.value;
        writeWindowSettings(doc, w);
        EXPECT_EQ(doc.readInt(DefaultSection, "Align Onsets", -1), c.expected);
    }
    // A stored "2" is outside 0..1 and reads as 0, just like an absent key.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, int32_t>>{
             {"", 0}, {"[Default]\nAlign Onsets=1\n", 1}, {"[Default]\nAlign Onsets=0\n", 0},
             {"[Default]\nAlign Onsets=2\n", 0}}) {
        WindowSettings w;
        loadWindowSettings(IniDocument::parse(text), w, true);
        EXPECT_EQ(w.alignOnsets, expected) << text;
    }
}

// "WaveIn Device Id" and "MidiOut Device Id" are our own keys beside the
// device names: which device exactly; written once a device with an
// identity was chosen.
TEST(SettingsIo, DeviceIdsAreWrittenOnlyOnceUsed) {
    // When a file already has the keys, an empty id is written as an empty value, not dropped.
    // Each case must load back the id it wrote.
    const struct {
        const char* name;
        std::string text;
        std::string value;
        const char* expected;  // null: the key is not written
    } cases[] = {
        {"never used", "", "", nullptr},
        {"a device", "", "alsa_input.usb-mic", "alsa_input.usb-mic"},
        {"back to the mapper", "[Default]\nWaveIn Device Id=null.monitor\nMidiOut Device Id=jack:a:b\n", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument doc = IniDocument::parse(c.text);
        WindowSettings w;
        w.waveInDeviceId = c.value;
        w.midiOutDeviceId = c.value;
        writeWindowSettings(doc, w);
        for (const char* key : {"WaveIn Device Id", "MidiOut Device Id"})
            EXPECT_EQ(doc.readString(DefaultSection, key, "(none)"), c.expected ? c.expected : "(none)") << key;
        WindowSettings back;
        loadWindowSettings(doc, back, true);
        EXPECT_EQ(back.waveInDeviceId, c.value);
        EXPECT_EQ(back.midiOutDeviceId, c.value);
    }
}

// "Automatic Analysis" and "Low Latency" are our own settings keys: read
// like a flag (absent or invalid is 0, so opening an older settings file
// turns them off), written after the others only by a model that uses them
// or into a file that has them; each key on its own.
TEST(SettingsIo, OwnAnalysisKeysAreWrittenOnlyOnceUsed) {
    // Member pointers let one loop run the same cases against both keys and their engine fields.
    struct Key {
        const char* name;
        int32_t SettingsModel::*field;
        int32_t AnalysisSettings::*engineField;
    };
    const Key keys[] = {{"Automatic Analysis", &SettingsModel::automatic, &AnalysisSettings::automatic},
                        {"Low Latency", &SettingsModel::lowLatency, &AnalysisSettings::lowLatency}};
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        const std::string has = std::string("[Default]\n") + key.name + "=";
        const struct {
            const char* name;
            std::string text;
            int32_t value;
            int32_t expected;  // -1: the key is not written
        } writes[] = {
            {"never used", "", 0, -1},
            {"turned on", "", 1, 1},
            {"turned off again", has + "1\n", 0, 0},
        };
        for (const auto& c : writes) {
            SCOPED_TRACE(c.name);
            IniDocument doc = IniDocument::parse(c.text);
            SettingsModel m;
            m.*key.field = c.value;
            writeSettings(doc, m);
            EXPECT_EQ(doc.readInt(DefaultSection, key.name, -1), c.expected);
            if (c.value != 0) {
                // A key that was turned on is appended as the last key of [Default].
                EXPECT_EQ(doc.keys(DefaultSection).back(), key.name);
            }
            // Setting one key never writes the other, so each key appears only once it is used.
            for (const Key& other : keys) {
                if (other.field != key.field) {
                    EXPECT_EQ(doc.readInt(DefaultSection, other.name, -1), -1);
                }
            }
        }
        for (const auto& [text, expected] : std::vector<std::pair<std::string, int32_t>>{
                 {"", 0}, {has + "1\n", 1}, {has + "0\n", 0}, {has + "7\n", 0}}) {
            SettingsModel m;
            m.*key.field = 1;
            loadSettings(IniDocument::parse(text), m);
            EXPECT_EQ(m.*key.field, expected) << text;
            EXPECT_EQ(analysisSettingsOf(m).*key.engineField, expected) << text;
        }
    }
}

// "Pitch Bend" and "Pitch Bend Range" are our own as well: a model that
// never used pitch bend writes neither; once it was on (or the file has the
// keys, or the range was changed) both are written, after the others; the
// range is read within 1..24, else 2; both reach the output controls.
TEST(SettingsIo, PitchBendKeysAreWrittenOnlyOnceUsed) {
    // Changing only the range writes the range without "Pitch Bend". Once bend is on, or the file
    // already has the keys, both are written.
    const struct {
        const char* name;
        std::string text;
        int32_t bend, range;
        int32_t bendWritten, rangeWritten;  // -1: not written
    } writes[] = {
        {"never used", "", 0, 2, -1, -1},
        {"turned on", "", 1, 2, 1, 2},
        {"turned off again", "[Default]\nPitch Bend=1\nPitch Bend Range=2\n", 0, 2, 0, 2},
        {"only the range changed", "", 0, 12, -1, 12},
        {"on with a wide range", "", 1, 24, 1, 24},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.name);
        IniDocument doc = IniDocument::parse(c.text);
        SettingsModel m;
        m.pitchBend = c.bend;
        m.pitchBendRange = c.range;
        writeSettings(doc, m);
        EXPECT_EQ(doc.readInt(DefaultSection, PitchBendKey, -1), c.bendWritten);
        EXPECT_EQ(doc.readInt(DefaultSection, PitchBendRangeKey, -1), c.rangeWritten);
        // The last key is checked only for an empty file. Keys that already exist in a file stay
        // where they were.
        if (c.rangeWritten != -1 && c.text.empty()) {
            EXPECT_EQ(doc.keys(DefaultSection).back(), PitchBendRangeKey);
        }
        // Pitch bend must not pull in the unrelated "Low Latency" key.
        EXPECT_EQ(doc.readInt(DefaultSection, LowLatencyKey, -1), -1);
    }
    const struct {
        std::string text;
        int32_t bend, range;
    } reads[] = {
        {"", 0, 2},
        {"[Default]\nPitch Bend=1\n", 1, 2},
        {"[Default]\nPitch Bend=1\nPitch Bend Range=12\n", 1, 12},
        {"[Default]\nPitch Bend=3\nPitch Bend Range=0\n", 0, 2},
        {"[Default]\nPitch Bend Range=25\n", 0, 2},
        {"[Default]\nPitch Bend Range=1\n", 0, 1},
    };
    for (const auto& c : reads) {
        SettingsModel m;
        // Starting from 1 and 7 shows that absent or invalid keys take the fallbacks 0 and 2 and
        // do not keep these values.
        m.pitchBend = 1;
        m.pitchBendRange = 7;
        loadSettings(IniDocument::parse(c.text), m);
        EXPECT_EQ(m.pitchBend, c.bend) << c.text;
        EXPECT_EQ(m.pitchBendRange, c.range) << c.text;
        EXPECT_EQ(analysisSettingsOf(m).output.pitchBend, c.bend) << c.text;
        EXPECT_EQ(analysisSettingsOf(m).output.bendRange, c.range) << c.text;
    }
}

// Each shipped preset is a settings file whose every key is taken as written:
// none is out of range and falls back.
TEST(SettingsIo, ShippedPresetsLoadAsWritten) {
    int presets = 0;
    // REVIV_PRESETS_DIR comes from the build. Files without the ".stx" extension are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(REVIV_PRESETS_DIR)) {
        if (entry.path().extension() != ".stx") continue;
        ++presets;
        SCOPED_TRACE(entry.path().filename().string());
        const Profile file(entry.path());
        const IniDocument doc = file.read();
        ASSERT_FALSE(doc.keys(DefaultSection).empty());
        SettingsModel model;
        loadSettings(doc, model);
        IniDocument written;
        writeSettings(written, model);
        for (const std::string& key : doc.keys(DefaultSection)) {
            // A value that had fallen back would be written with different text. The two different
            // defaults make a key missing from the written document fail too.
            EXPECT_EQ(written.readString(DefaultSection, key, "absent"), doc.readString(DefaultSection, key, "")) << key;
        }
    }
    // Guards against an empty or wrong folder passing with no checks run.
    EXPECT_GT(presets, 0);
}

TEST(SettingsIo, ClosingWritesTheWindowKeysThenTheSettingsAndKeepsTheFolders) {
    TempFolder dir;
    const auto path = dir / "Revivaruvivodi.cfg";
    spill(path, "[Working Directory]\nWave Files=/music\n");
    Profile profile(path);
    WindowSettings window;
    window.waveInDevice = "Mic";
    window.midiOutDevice = "Synth";
    ASSERT_TRUE(saveProfileOnClose(profile, window, SettingsModel{}));

    // The existing section stays first, followed by a blank line. Within [Default] the six window
    // keys come before the settings keys.
    const std::string head = "[Working Directory]\nWave Files=/music\n\n[Default]\nWaveIn Device=Mic\nMidiOut Device=Synth\n"
                             "MidiMustPlay=1\nSpeakerMustPlay=0\nStart Wave In=1\nLoop=0\n";
    // Drop the "[Default]\n" header so the settings keys follow the window keys inside the same
    // section.
    const std::string settings = expectedDefaultSettingsText().substr(std::string("[Default]\n").size());
    EXPECT_EQ(slurp(path), head + settings);

    WindowSettings reread;
    loadWindowSettings(profile.read(), reread, true);
    EXPECT_EQ(reread, window);
}

}  // namespace
}  // namespace reviv
