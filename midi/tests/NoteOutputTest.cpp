// The note sinks and the handlers that reshape the notes' words.
#include <gtest/gtest.h>

#include "NoteOutputFixture.h"

namespace reviv {
namespace {

using test::noteOffWord;
using test::noteOnWord;
using test::RecorderCall;

class NoteSinks : public test::NoteOutputFixture {};

TEST_F(NoteSinks, OneNoteOnAndOffReachesDeviceSpeakerAndRecorder) {
    using R = RecorderCall;
    struct Case {
        const char* name;
        bool keyboard, midiOn, speakerOn;
        int transpose, note;
        std::vector<uint32_t> words;
        std::vector<unsigned> speakerCalls;
        std::vector<RecorderCall> recorded;
    };
    // Note i sounds as MIDI key i + 22 + transpose, so 47 is 69 at 440 Hz and 59 is 81 at 879 Hz.
    // With transpose 20, note 87 is 129, and with -30, note 7 is -1. Both lie outside 0..127, so
    // no word is sent, while the recorder still receives every call.
    const Case cases[] = {
        {"detected", false, true, true, 0, 47, {noteOnWord(69), noteOffWord(69)}, {440, 0}, {{R::Started, 47}, {R::Ended, 47}}},
        {"keyboard", true, true, true, 0, 47, {noteOnWord(69), noteOffWord(69)}, {440, 0},
         {{R::KeyboardOn, 47}, {R::KeyboardOff, 47}}},
        {"midi off", false, false, true, 0, 59, {}, {879, 0}, {{R::Started, 59}, {R::Ended, 59}}},
        {"speaker off", false, true, false, 0, 47, {noteOnWord(69), noteOffWord(69)}, {}, {{R::Started, 47}, {R::Ended, 47}}},
        // Below the speaker's range: no tone, but the note-off still silences it.
        {"no speaker pitch", false, true, true, 0, 0, {noteOnWord(22), noteOffWord(22)}, {0}, {{R::Started, 0}, {R::Ended, 0}}},
        // MIDI number 129: words are 0 and never sent, yet its 14080 Hz (truncated to 14079) still plays.
        {"beyond MIDI", false, true, true, 20, 87, {}, {14079, 0}, {{R::Started, 87}, {R::Ended, 87}}},
        {"below MIDI", true, true, true, -30, 7, {}, {0}, {{R::KeyboardOn, 7}, {R::KeyboardOff, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own transpose and output switches and then clears the logs, so only
        // this note's on and off are checked.
        rebuild(c.transpose, 0, 100);
        out.setMidiOutEnabled(c.midiOn);
        out.setSpeakerEnabled(c.speakerOn);
        clearLogs();
        if (c.keyboard) {
            keyOn(c.note);
            keyOff(c.note);
        } else {
            on(c.note);
            off(c.note);
        }
        EXPECT_EQ(system.shortWords(), c.words);
        EXPECT_EQ(speaker.calls(), c.speakerCalls);
        EXPECT_EQ(recorder.calls, c.recorded);
    }
}

TEST_F(NoteSinks, WordsGoThroughThePlayersStreamWhileItHoldsTheDevice) {
    struct Case {
        const char* name;
        bool playing, stream, busy;
        bool toStream, toPort;
    };
    const Case cases[] = {
        {"stopped", false, false, false, false, true},
        {"playing", true, true, false, true, false},
        {"playing, busy", true, true, true, false, false},
        {"playing without stream", true, false, false, false, true},
        {"stream cued, not playing", false, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Words go on the stream only when the player is playing, has a stream and is not busy.
        // When busy, the word goes nowhere; any other mix sends it to the port.
        player.playing = c.playing;
        player.stream = c.stream;
        player.busyFlag = c.busy;
        clearLogs();
        on(47);
        EXPECT_EQ(player.sent(), c.toStream ? std::vector<uint32_t>{noteOnWord(69)} : std::vector<uint32_t>{});
        EXPECT_EQ(system.shortWords(), c.toPort ? std::vector<uint32_t>{noteOnWord(69)} : std::vector<uint32_t>{});
    }
}

TEST_F(NoteSinks, AZeroWordNeverGoesOnTheStreamEither) {
    // Transpose 20 makes note 87 key 129, whose word is 0, so neither its on nor its off reaches
    // the stream, while note 40 goes as key 82.
    rebuild(20, 0, 100);
    player.playing = true;
    player.stream = true;
    on(87);
    off(87);
    on(40);
    EXPECT_EQ(player.sent(), std::vector<uint32_t>{noteOnWord(82)});
}

TEST_F(NoteSinks, SpeakerFollowsTheNewestNoteAndAnyNoteOffSilencesIt) {
    out.setSpeakerEnabled(true);
    on(47);
    on(59);
    EXPECT_EQ(speaker.current(), 879u);  // an octave up, truncated
    off(47);  // 59 still sounds, the speaker does not
    EXPECT_EQ(speaker.calls(), (std::vector<unsigned>{440, 879, 0}));
    EXPECT_EQ(speaker.current(), 0u);
}

TEST_F(NoteSinks, SpeakerToneOf18HzOrLessSwitchesItOff) {
    const std::pair<unsigned, unsigned> cases[] = {{0, 0}, {18, 0}, {19, 19}, {440, 440}, {32766, 32766}};
    for (const auto& [asked, played] : cases) {
        speaker.clear();
        // The speaker is set to 1000 first, so that a request at or below 18 Hz is seen to turn it
        // off.
        speaker.tone(1000);
        out.speakerTone(asked);
        EXPECT_EQ(speaker.current(), played) << asked;
    }
}

TEST_F(NoteSinks, AllNotesOffEndsEveryNoteInOrderAndForgetsTheVoice) {
    out.setSpeakerEnabled(true);
    rebuild(-34, 2, 100);  // notes 0..11 have no MIDI number
    locked([&] { out.allNotesOff(); });
    std::vector<uint32_t> expected;
    // Note i is key i − 12 here, so the offs start at note 12 as key 0 on channel 2. The recorder
    // is told of all NoteCount notes in index order, numbered or not, and the voice is reset once.
    for (int i = 12; i < NoteCount; ++i) expected.push_back(noteOffWord(i - 12, 2));
    EXPECT_EQ(system.shortWords(), expected);
    ASSERT_EQ(recorder.calls.size(), static_cast<size_t>(NoteCount));
    for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(recorder.calls[i], (RecorderCall{RecorderCall::Ended, i}));
    EXPECT_EQ(speaker.current(), 0u);
    EXPECT_EQ(bank.voiceResets, 1);
}

TEST_F(NoteSinks, DetectorEventsForTheWindowAreForwarded) {
    out.armedRecordingStarted();
    out.autoTuneProposed(612);
    EXPECT_EQ(host.armedStarts, 1);
    EXPECT_EQ(host.tunes, std::vector<int>{612});
}


TEST_F(NoteSinks, AMutedNoteIsDetectedButReachesNeitherTheOutputsNorTheRecorder) {
    out.setSpeakerEnabled(true);
    // Pitch bend is switched on so that the pitch report at clock 110 is shown to produce nothing
    // for a muted note as well.
    locked([&] { bank.controls.pitchBend = 1; });
    muteOnly({47});
    on(47);
    locked([&] { out.notePitch(NoteEvent{.note = 47, .clock = 110, .cents = 30}); });
    off(47);
    EXPECT_TRUE(system.shortWords().empty());
    EXPECT_TRUE(speaker.calls().empty());
    EXPECT_TRUE(recorder.calls.empty());
    // The keyboard plays whatever the filter says.
    keyOn(47);
    EXPECT_EQ(system.shortWords(), std::vector<uint32_t>{noteOnWord(69)});
}


class NoteHandlers : public test::NoteOutputFixture {
protected:
    // Note 40 detected, 41 detected but muted, 42 held on the keyboard, 43 muted.
    void holdNotes() {
        muteOnly({41, 43});
        locked([&] {
            note(40).detectedOn = 1;
            note(41).detectedOn = 1;
            out.keyboardNoteOn(42);
        });
        clearLogs();
    }
    // Lists note-offs for every unmuted note with a MIDI number, detected or not, at index + 22 +
    // transpose on the given channel.
    std::vector<uint32_t> noteOffsOfUnmuted(int transpose, int channel) {
        std::vector<uint32_t> words;
        for (int i = 0; i < NoteCount; ++i) {
            const int n = i + 22 + transpose;
            if (i != 41 && i != 43 && n >= 0 && n <= 127) words.push_back(noteOffWord(n, channel));
        }
        return words;
    }
};

TEST_F(NoteHandlers, TransposeEndsUnmutedNotesAndRestartsSoundingOnesUnderNewNumbers) {
    holdNotes();
    out.setSpeakerEnabled(true);
    // Transposing by 2 first ends all unmuted notes at their old keys. It then restarts only the
    // sounding unmuted ones, 40 as 64 and 42 as 66, while muted note 41 stays off.
    out.onTransposeChanged(2);
    auto expected = noteOffsOfUnmuted(0, 0);
    expected.push_back(noteOnWord(64));
    expected.push_back(noteOnWord(66));
    EXPECT_EQ(system.shortWords(), expected);
    EXPECT_EQ(out.transpose(), 2);
    EXPECT_EQ(speaker.current(), 369u);  // the keyboard's note 42 two semitones up
    // While recording, the sounding notes end and start again.
    ASSERT_GE(recorder.calls.size(), 2u);
    // The recorder's last two calls restart notes 40 and 42 in ascending order.
    EXPECT_EQ(recorder.calls[recorder.calls.size() - 2], (RecorderCall{RecorderCall::Started, 40}));
    EXPECT_EQ(recorder.calls.back(), (RecorderCall{RecorderCall::Started, 42}));
}

TEST_F(NoteHandlers, ChannelChangeSendsOffsOnOldThenOnsOnNewThenProgramChange) {
    holdNotes();
    // Program 19 is set first so the channel change can be seen to resend it on channel 3 after
    // the note-ons, as 0xC3 with 19 in the second byte.
    out.onInstrumentChanged(19);
    system.clearEvents();
    out.onChannelChanged(3);
    auto expected = noteOffsOfUnmuted(0, 0);
    expected.push_back(noteOnWord(62, 3));
    expected.push_back(noteOnWord(64, 3));
    expected.push_back(0xC3u | (19u << 8));
    EXPECT_EQ(system.shortWords(), expected);
}

TEST_F(NoteHandlers, VolumeChangesOnlyLaterNoteOnsAndKeepsZeroWords) {
    rebuild(20, 1, 100);  // notes 86 and 87 lie beyond MIDI
    holdNotes();
    clearLogs();
    // Only the recorder hears of the new volume 64; nothing goes to the port.
    out.onVolumeChanged(64);
    EXPECT_TRUE(system.shortWords().empty()) << "sounding notes are not re-sent";
    EXPECT_EQ(recorder.calls, (std::vector<RecorderCall>{{RecorderCall::Volume, 64}}));
    on(86);  // words of 0 stay 0
    on(87);
    off(40);
    on(50);
    // With transpose 20 on channel 1, note 40 ends as key 82 and note 50 starts as key 92 at
    // velocity 64. Notes 86 and 87 (keys 128 and 129) send nothing.
    EXPECT_EQ(system.shortWords(), (std::vector<uint32_t>{noteOffWord(82, 1), noteOnWord(92, 1, 64)}));
}

TEST_F(NoteHandlers, TheBankKeepsEveryTransposeChannelAndVolumeChange) {
    struct Step {
        const char* name;
        void (NoteOutput::*handler)(int);
        int value;
        OutputControls expected;
    };
    const Step steps[] = {
        {"transpose", &NoteOutput::onTransposeChanged, -3, {-3, 0, 100, 0}},
        {"channel", &NoteOutput::onChannelChanged, 5, {-3, 5, 100, 0}},
        {"volume", &NoteOutput::onVolumeChanged, 64, {-3, 5, 64, 0}},
        {"transpose again", &NoteOutput::onTransposeChanged, 12, {12, 5, 64, 0}},
    };
    // The steps run in order on one output, so each expected row carries the changes of the rows
    // above. The bank's copy and the output's copy must agree.
    for (const Step& s : steps) {
        (out.*s.handler)(s.value);
        EXPECT_EQ(bank.controls, s.expected) << s.name;
        EXPECT_EQ(out.controls(), s.expected) << s.name;
    }
}

TEST_F(NoteHandlers, InstrumentChangeSendsProgramOnTheCurrentChannelOnlyWhenEnabled) {
    rebuild(0, 9, 100);
    out.onInstrumentChanged(200);  // program is masked to 7 bits
    out.setMidiOutEnabled(false);
    out.onInstrumentChanged(5);
    // Program 200 masked to 7 bits is 72, sent on channel 9 as 0xC9. The second change is stored
    // but not sent while MIDI output is off.
    EXPECT_EQ(system.shortWords(), std::vector<uint32_t>{0xC9u | (72u << 8)});
    EXPECT_EQ(out.instrument(), 5);
}

TEST_F(NoteHandlers, SpeakerBoxOnPlaysSoundingNotesAscendingSoTheHighestStays) {
    holdNotes();
    // Turning the speaker on plays the unmuted sounding notes in ascending order: 40 (key 62, 293
    // Hz) and then 42 (key 64, 329 Hz). Muted note 41 is skipped.
    out.onSpeakerBoxToggled(true);
    EXPECT_TRUE(out.speakerEnabled());
    EXPECT_EQ(speaker.calls(), (std::vector<unsigned>{293, 329}));  // notes 40 and 42
    out.onSpeakerBoxToggled(false);
    EXPECT_EQ(speaker.current(), 0u);
    EXPECT_FALSE(out.speakerEnabled());
    // With the box off, a new note no longer starts the speaker.
    on(47);
    EXPECT_EQ(speaker.current(), 0u);
}

TEST_F(NoteHandlers, TheNoteFilterSoundsOrEndsOnlyDetectedNotesThatChange) {
    using R = RecorderCall;
    struct Case {
        const char* name;
        bool notMuted, detected, enable;
        std::vector<uint32_t> words;
        std::vector<RecorderCall> recorded;
    };
    // Only a detected note whose flag actually flips changes anything. Unmuting sends its note-on
    // at key 52 (30 plus 22) and a recorder start, and muting sends the off and an end.
    const Case cases[] = {
        {"enable a muted sounding note", false, true, true, {noteOnWord(52)}, {{R::Started, 30}}},
        {"enable a muted silent note", false, false, true, {}, {}},
        {"enable an enabled sounding note", true, true, true, {}, {}},
        {"mute an enabled sounding note", true, true, false, {noteOffWord(52)}, {{R::Ended, 30}}},
        {"mute an enabled silent note", true, false, false, {}, {}},
        {"mute a muted sounding note", false, true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.notMuted)
            muteOnly({});
        else
            muteOnly({30});
        locked([&] { note(30).detectedOn = c.detected ? 1 : 0; });
        clearLogs();
        out.setNotMuted(30, c.enable);
        EXPECT_EQ(out.notMuted(30), c.enable);
        EXPECT_EQ(out.noteFilter()[30], c.enable ? 1 : 0);
        EXPECT_EQ(system.shortWords(), c.words);
        EXPECT_EQ(recorder.calls, c.recorded);
    }
}

TEST_F(NoteHandlers, TheDisplaysReadTheKeyboardAndFilterFlagsWithTheSnapshot) {
    muteOnly({5, 80});
    keyOn(12);
    keyOn(13);
    keyOff(13);
    // A zeroed snapshot is filled under the lock. Note 13 was pressed and released, so only note
    // 12 shows as held, and the filter marks notes 5 and 80 as muted.
    NoteSnapshot view{};
    locked([&] { out.addFlagsHeld(view); });
    for (int i = 0; i < NoteCount; ++i) {
        EXPECT_EQ(view[i].notMuted, i != 5 && i != 80) << i;
        EXPECT_EQ(view[i].keyboardOn, i == 12) << i;
        EXPECT_EQ(out.keyboardOn(i), i == 12) << i;
    }
}

}  // namespace
}  // namespace reviv
