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
    const Case cases[] = {
        {"detected", false, true, true, 0, 47, {noteOnWord(69), noteOffWord(69)}, {440, 0}, {{R::Started, 47}, {R::Ended, 47}}},
        {"keyboard", true, true, true, 0, 47, {noteOnWord(69), noteOffWord(69)}, {440, 0},
         {{R::KeyboardOn, 47}, {R::KeyboardOff, 47}}},
        {"midi off", false, false, true, 0, 59, {}, {880, 0}, {{R::Started, 59}, {R::Ended, 59}}},
        {"speaker off", false, true, false, 0, 47, {noteOnWord(69), noteOffWord(69)}, {}, {{R::Started, 47}, {R::Ended, 47}}},
        // Below the speaker's range: no tone, but the note-off still silences it.
        {"no speaker pitch", false, true, true, 0, 0, {noteOnWord(22), noteOffWord(22)}, {0}, {{R::Started, 0}, {R::Ended, 0}}},
        // MIDI number 129: words are 0 and never sent, yet 14080 Hz still plays.
        {"beyond MIDI", false, true, true, 20, 87, {}, {14080, 0}, {{R::Started, 87}, {R::Ended, 87}}},
        {"below MIDI", true, true, true, -30, 7, {}, {0}, {{R::KeyboardOn, 7}, {R::KeyboardOff, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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
    EXPECT_EQ(speaker.current(), 880u);
    off(47);  // 59 still sounds, the speaker does not
    EXPECT_EQ(speaker.calls(), (std::vector<unsigned>{440, 880, 0}));
    EXPECT_EQ(speaker.current(), 0u);
}

TEST_F(NoteSinks, SpeakerToneOf18HzOrLessSwitchesItOff) {
    const std::pair<unsigned, unsigned> cases[] = {{0, 0}, {18, 0}, {19, 19}, {440, 440}, {32766, 32766}};
    for (const auto& [asked, played] : cases) {
        speaker.clear();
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

class NoteHandlers : public test::NoteOutputFixture {
protected:
    // Note 40 detected, 41 detected but muted, 42 held on the keyboard, 43 muted.
    void holdNotes() {
        locked([&] {
            note(40).detectedOn = 1;
            note(41).detectedOn = 1;
            note(41).notMuted = 0;
            note(42).keyboardOn = 1;
            note(43).notMuted = 0;
        });
    }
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
    out.onTransposeChanged(2);
    auto expected = noteOffsOfUnmuted(0, 0);
    expected.push_back(noteOnWord(64));
    expected.push_back(noteOnWord(66));
    EXPECT_EQ(system.shortWords(), expected);
    EXPECT_EQ(out.transpose(), 2);
    EXPECT_EQ(note(47).speakerFreq, 493);  // 440 Hz two semitones up
    EXPECT_EQ(speaker.current(), note(42).speakerFreq);
    // While recording, the sounding notes end and start again.
    ASSERT_GE(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[recorder.calls.size() - 2], (RecorderCall{RecorderCall::Started, 40}));
    EXPECT_EQ(recorder.calls.back(), (RecorderCall{RecorderCall::Started, 42}));
}

TEST_F(NoteHandlers, ChannelChangeSendsOffsOnOldThenOnsOnNewThenProgramChange) {
    holdNotes();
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
    out.onVolumeChanged(64);
    EXPECT_TRUE(system.shortWords().empty()) << "sounding notes are not re-sent";
    EXPECT_EQ(recorder.calls, (std::vector<RecorderCall>{{RecorderCall::Volume, 64}}));
    EXPECT_EQ(note(86).noteOnMsg, 0u);
    EXPECT_EQ(note(87).noteOnMsg, 0u);
    EXPECT_EQ(note(40).noteOffMsg, noteOffWord(82, 1));
    on(50);
    EXPECT_EQ(system.shortWords(), std::vector<uint32_t>{noteOnWord(92, 1, 64)});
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
    EXPECT_EQ(system.shortWords(), std::vector<uint32_t>{0xC9u | (72u << 8)});
    EXPECT_EQ(out.instrument(), 5);
}

TEST_F(NoteHandlers, SpeakerBoxOnPlaysSoundingNotesAscendingSoTheHighestStays) {
    holdNotes();
    out.onSpeakerBoxToggled(true);
    EXPECT_TRUE(out.speakerEnabled());
    EXPECT_EQ(speaker.calls(), (std::vector<unsigned>{note(40).speakerFreq, note(42).speakerFreq}));
    out.onSpeakerBoxToggled(false);
    EXPECT_EQ(speaker.current(), 0u);
    EXPECT_FALSE(out.speakerEnabled());
    on(47);
    EXPECT_EQ(speaker.current(), 0u);
}

}  // namespace
}  // namespace reviv
