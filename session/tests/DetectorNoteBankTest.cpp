// The note output over the real detector: its handlers store the controls in
// the detector's settings inside their own locked sections and build the
// notes' words from them, also after the detector's own rebuilds.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "NoteOutputFakes.h"
#include "WiredRig.h"
#include "engine/NoteDetector.h"
#include "session/DetectorNoteBank.h"
#include "midi/NoteOutput.h"
#include "platform/FakeMidiOut.h"
#include "platform/FakeSpeaker.h"

namespace reviv {
namespace {

// Wires a NoteOutput over a DetectorNoteBank on a real NoteDetector, with a fake MIDI system,
// speaker, recorder and host, and makes the output the detector's listener.
class DetectorBank : public ::testing::Test {
protected:
    void SetUp() override {
        detector.startUp(100, settings());
        detector.setListener(&out);
        out.openMidiOut();
        // Events from opening the output are cleared, so each test sees only its own words.
        system.clearEvents();
    }
    void TearDown() override { detector.setListener(nullptr); }

    static AnalysisSettings settings() {
        AnalysisSettings s;
        s.harmonicScale = {1000, 0, 0, 0};  // flat model: a sine is its own note
        return s;
    }
    // The note-on word a key of note i sends now.
    uint32_t onWord(int i) {
        // The key is pressed and released under the detector's lock; the first short word is the
        // note-on, or 0 when nothing was sent.
        system.clearEvents();
        {
            std::lock_guard lock(detector.mutex());
            out.keyboardNoteOn(i);
            out.keyboardNoteOff(i);
        }
        const std::vector<uint32_t> words = system.shortWords();
        return words.empty() ? 0 : words.front();
    }

    void takeControls() {
        // The output's controls are taken again under the detector's lock, as for the test's other
        // calls into the output.
        std::lock_guard lock(detector.mutex());
        out.takeControlsHeld();
    }

    NoteDetector detector;
    DetectorNoteBank bank{detector};
    FakeMidiOutSystem system;
    FakeSpeaker speaker;
    test::FakeRecorder recorder{detector.recordLink()};
    test::FakeHost host;
    // Declared last because it is built from the bank and the fakes above, and members are
    // constructed in declaration order.
    NoteOutput out{bank, system, speaker, recorder, host, nullptr};
};

TEST_F(DetectorBank, OutputChangesBecomeTheDetectorsOwnSettings) {
    struct Step {
        const char* name;
        std::function<void()> change;
        uint32_t word47;  // note-on word of A4 afterwards
        int transpose, channel, volume;
    };
    // Steps run in order and build on each other, so each expected word carries the earlier
    // transpose, channel and volume; note 47 sends MIDI note 69 untransposed, so transpose 2 gives
    // 71 and -1 gives 68.
    const Step steps[] = {
        {"transpose", [&] { out.onTransposeChanged(2); }, test::noteOnWord(71, 0, 100), 2, 0, 100},
        {"channel", [&] { out.onChannelChanged(3); }, test::noteOnWord(71, 3, 100), 2, 3, 100},
        {"volume", [&] { out.onVolumeChanged(64); }, test::noteOnWord(71, 3, 64), 2, 3, 64},
        // The detector's own rebuilds keep what the output set.
        {"rebuild of every derived value", [&] { detector.applySettings(); takeControls(); },
         test::noteOnWord(71, 3, 64), 2, 3, 64},
        {"transpose down", [&] { out.onTransposeChanged(-1); }, test::noteOnWord(68, 3, 64), -1, 3, 64},
        {"settings file rebuild", [&] { detector.applySettingsFile(); takeControls(); },
         test::noteOnWord(68, 3, 64), -1, 3, 64},
    };
    // Each step is checked both by the word a key sends and by the detector's own snapshot of the
    // output settings.
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(onWord(47), s.word47) << s.name;
        const AnalysisSettings a = detector.settingsSnapshot();
        EXPECT_EQ(a.output.transpose, s.transpose) << s.name;
        EXPECT_EQ(a.output.channel, s.channel) << s.name;
        EXPECT_EQ(a.output.volume, s.volume) << s.name;
    }
    // With the speaker on and transpose at -1, note 47 sounds 440 Hz a semitone down, about 415.3
    // Hz.
    out.onSpeakerBoxToggled(true);
    std::lock_guard lock(detector.mutex());
    out.keyboardNoteOn(47);
    EXPECT_EQ(speaker.current(), 415u) << "A4 a semitone down";
    out.keyboardNoteOff(47);
}

TEST_F(DetectorBank, AllNotesOffForgetsTheSingleVoiceNote) {
    detector.setMethod(true);
    std::vector<float> tone;
    // 0.3 s of note 47's tone is fed, so the detector sends one note-on: note 69, channel 0,
    // volume 100.
    test::addTone(tone, test::bankTone(47, 0, test::samplesOf(0.3)));
    detector.processSamples(tone.data(), tone.size());
    std::lock_guard lock(detector.mutex());
    ASSERT_EQ(detector.currentVoice(), 47);
    ASSERT_EQ(system.shortWords(), std::vector<uint32_t>{test::noteOnWord(69, 0, 100)});
    // allNotesOff must both send the note-off and reset the detector's current voice to 0; the
    // note-off is searched for among all the words, since others may be sent too.
    out.allNotesOff();
    EXPECT_EQ(detector.currentVoice(), 0);
    const auto words = system.shortWords();
    EXPECT_NE(std::find(words.begin(), words.end(), test::noteOffWord(69, 0)), words.end());
}

}  // namespace
}  // namespace reviv
