// The session itself: what it takes from the profile, what it writes back,
// and the operations the window calls, on in-process devices.
#include <gtest/gtest.h>

#include <vector>

#include "RecorderRig.h"
#include "WiredRig.h"

namespace reviv {
namespace {

using test::WiredRig;

TEST(Session, StartTakesTheProfilesSettingsAndWindowKeys) {
    SettingsModel settings;
    settings.transpose = 3;
    settings.midiChannel = 4;
    settings.volume = 77;
    settings.midiInstrument = 40;
    WiredRig rig(settings);

    // Note words carry transpose, channel and volume; opening the port sent
    // the program change for the channel and instrument.
    EXPECT_EQ(rig.detector.note(47).noteOnMsg, test::noteOnWord(47 + 22 + 3, 4, 77));
    const std::vector<uint32_t> words = rig.words();
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), 0xC4u | (40u << 8));
    EXPECT_EQ(rig.output.selectedMidiOutName(), WiredRig::PortName);
    EXPECT_TRUE(rig.output.midiOutIsOpen());
    EXPECT_FALSE(rig.session.capture().waveInButtonOn());
    EXPECT_EQ(rig.session.settings(), [&] {
        SettingsModel expected = settings;
        expected.harmonicScale = rig.session.settings().harmonicScale;
        return expected;
    }());
}

TEST(Session, SavedProfileStartsTheNextSessionTheSameWay) {
    SettingsModel settings;
    settings.tunePosition = 230;
    settings.gatePosition = 640;
    settings.minimalDurationMs = 120;
    WiredRig rig(settings);
    rig.output.onSpeakerBoxToggled(true);
    ASSERT_TRUE(rig.detector.setSensitivityPosition(300));
    ASSERT_TRUE(rig.session.saveProfile());

    const IniDocument saved = Profile(rig.profilePath()).read();
    SettingsModel reread;
    loadSettings(saved, reread);
    EXPECT_EQ(reread.tunePosition, 230);
    EXPECT_EQ(reread.gatePosition, 640);
    EXPECT_EQ(reread.minimalDurationMs, 120);
    EXPECT_EQ(reread.sensitivityPosition, 300);  // moved in the engine, collected on save
    WindowSettings window;
    loadWindowSettings(saved, window, true);
    EXPECT_EQ(window.midiOutDevice, WiredRig::PortName);
    EXPECT_EQ(window.speakerMustPlay, 1);
    EXPECT_EQ(window.startWaveIn, 0);
}

TEST(Session, KeyboardNotesSoundAndAreRecorded) {
    WiredRig rig(SettingsModel{});
    rig.outs.clearEvents();
    ASSERT_TRUE(rig.startRecording(test::live()));
    rig.session.keyboardNoteOn(47);
    EXPECT_EQ(rig.detector.note(47).keyboardOn, 1);
    rig.session.keyboardNoteOff(47);
    EXPECT_EQ(rig.detector.note(47).keyboardOn, 0);
    EXPECT_EQ(rig.words(), (std::vector<uint32_t>{test::noteOnWord(69, 0, 100), test::noteOffWord(69, 0)}));
    const RecordingResult r = rig.finishRecording(test::live());
    EXPECT_EQ(r.outcome, RecordOutcome::TrackAdded);
    EXPECT_TRUE(rig.recorder.recordModified());
}

TEST(Session, AnArmedRecordingStartsAtTheFirstNoteOrEndsEmptyWhenDisarmed) {
    WiredRig rig(SettingsModel{});
    ASSERT_TRUE(rig.session.armRecording(test::live()));
    EXPECT_TRUE(rig.session.recordingArmed());
    EXPECT_FALSE(rig.session.recording());
    EXPECT_EQ(rig.session.disarmRecording(test::live()).outcome, RecordOutcome::NothingRecorded);
    EXPECT_FALSE(rig.session.recordingArmed());

    ASSERT_TRUE(rig.session.armRecording(test::live()));
    std::vector<float> signal;
    test::addTone(signal, 47, test::samplesOf(0.1), test::samplesOf(0.6), test::ModelHarmonics);
    signal.resize(signal.size() + test::samplesOf(0.3), 0.0f);
    rig.feed(signal);
    EXPECT_TRUE(rig.session.recording());
    EXPECT_FALSE(rig.session.recordingArmed());
    EXPECT_EQ(rig.session.finishRecording(test::live()).outcome, RecordOutcome::TrackAdded);
}

}  // namespace
}  // namespace reviv
