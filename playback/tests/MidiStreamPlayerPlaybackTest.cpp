// Playing through, the end, loops, moves, stops and the snapshot.
#include "PlayerFixture.h"

namespace reviv {
namespace {

// A zero-length file: preroll still answers Ok but leaves the player in Loaded, so play is refused
// with WrongState. No stream is opened, nothing is played and nothing is posted.
TEST_F(PlayerTest, ZeroLengthFileCuesNothingAndPlaysNothing) {
    load(smfFile(0, 96, {TrackBuilder().event(0, {0x90, 60, 64}).event(0, {0x80, 60, 0}).end()}));
    EXPECT_EQ(player.lengthTicks(), 0u);
    EXPECT_EQ(player.preroll(0, 0), PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_EQ(player.play(), PlayerResult::WrongState);
    EXPECT_EQ(streams.openCount(), 0);
    EXPECT_TRUE(streams.played().empty());
    EXPECT_TRUE(posted.messages().empty());
}

// Five notes give ten short messages, one on and one off each. The first playNext plays the
// snapshot with no message posted; the second plays the only data buffer, which posts the end,
// closes the stream and drops the player back to Loaded.
TEST_F(PlayerTest, FileShorterThanOneBufferGoesOutAtOnceAndPostsTheEnd) {
    load(smfFile(0, 96, {noteTrack(5)}));
    cue();
    EXPECT_EQ(streams.queuedCount(), 2u);  // the snapshot and one buffer holding everything
    EXPECT_EQ(streams.division(), 96u);
    ASSERT_EQ(player.play(), PlayerResult::Ok);
    ASSERT_EQ(streams.playNext(), true);
    EXPECT_TRUE(posted.messages().empty());
    ASSERT_EQ(streams.playNext(), true);
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerEndMessage});
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_FALSE(streams.isOpen());
    EXPECT_FALSE(player.hasStream());
    EXPECT_EQ(playedShort().size(), 10u);
}

// The note-for-note check proves that buffers handed back by the stream are refilled in file
// order, with no event lost or repeated across a refill.
TEST_F(PlayerTest, LongFilePlaysEveryEventInOrderThroughTheCirculatingPool) {
    constexpr int Notes = 400;  // about ten buffers' worth
    load(smfFile(0, 96, {noteTrack(Notes)}));
    cue();
    EXPECT_EQ(streams.queuedCount(), 1u + MidiStreamPlayer::DefaultBufferCount);
    ASSERT_EQ(player.play(), PlayerResult::Ok);
    // Each playNext plays one buffer, so more plays than the snapshot plus the pool can only
    // happen if returned buffers were refilled and queued again.
    EXPECT_GT(playAll(), 1 + static_cast<int>(MidiStreamPlayer::DefaultBufferCount));  // buffers were refilled
    std::vector<uint32_t> expected;
    for (int i = 0; i < Notes; ++i) {
        // Each word packs the status in the low byte, the key in the second and the velocity in
        // the third. For i = 0 the key is 40 (0x28), giving note-on 0x402890 and note-off
        // 0x002880.
        const uint32_t key = 40 + i % 40;
        expected.push_back(0x400090 | key << 8);
        expected.push_back(0x000080 | key << 8);
    }
    EXPECT_EQ(playedShort(), expected);
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerEndMessage});
    EXPECT_EQ(player.state(), PlayerState::Loaded);

    // The whole pool is back: a new preroll fills every buffer again.
    cue();
    // A full-sized queue after the end shows that every buffer went back to the pool.
    EXPECT_EQ(streams.queuedCount(), 1u + MidiStreamPlayer::DefaultBufferCount);
}

// The file is cued from tick 96. After the snapshot and its one buffer play, looping reopens a
// stream (openCount 2) instead of posting, and keeps Playing. Once the loop is turned off, the
// next pass plays all three notes (six words) and posts the end.
TEST_F(PlayerTest, LoopRestartsFromTheStartWithoutAMessage) {
    load(smfFile(0, 96, {noteTrack(3)}));
    player.setLoop(true);
    startPlaying(96);
    streams.playNext();
    streams.playNext();
    EXPECT_EQ(player.state(), PlayerState::Playing);
    EXPECT_TRUE(player.hasStream());
    EXPECT_TRUE(streams.running());
    EXPECT_EQ(streams.openCount(), 2);
    EXPECT_FALSE(player.busy());
    // Starts at 1 so that reading 0 proves position wrote the value.
    uint32_t tick = 1;
    ASSERT_EQ(player.position(tick), PlayerResult::Ok);
    EXPECT_EQ(tick, 0u);  // the loop starts at 0, not at the first start
    streams.clearPlayed();
    player.setLoop(false);
    playAll();
    EXPECT_EQ(playedShort().size(), 6u);  // the whole file once more
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerEndMessage});
}

// The fake's open fails with NoSuchDevice, so the reopen for the next pass fails. The player then
// ends as a plain end would: Loaded, with one end message.
TEST_F(PlayerTest, LoopThatCannotStartAgainEndsWithTheEndMessage) {
    load(smfFile(0, 96, {noteTrack(3)}));
    player.setLoop(true);
    startPlaying();
    streams.setResults({.open = MidiOutResult::NoSuchDevice});  // the device went away
    playAll();
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerEndMessage});
}

// A move while paused enters Stopping and posts nothing until the fake hands back every queued
// buffer. Only then does it post MoveDone, return to Paused with the stream halted, and report the
// new tick.
TEST_F(PlayerTest, MoveWhilePausedContinuesFromTheNewTickAndStaysPaused) {
    load(smfFile(0, 96, {noteTrack(300)}));
    startPlaying();
    ASSERT_EQ(player.pause(), PlayerResult::Ok);
    ASSERT_EQ(player.requestSeek(960), PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Stopping);
    EXPECT_TRUE(posted.messages().empty());
    while (streams.deliverReturned()) {
    }
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerMoveDoneMessage});
    EXPECT_EQ(player.state(), PlayerState::Paused);
    EXPECT_FALSE(streams.running());
    uint32_t tick = 0;
    ASSERT_EQ(player.position(tick), PlayerResult::Ok);
    EXPECT_EQ(tick, 960u);
    ASSERT_EQ(player.resume(), PlayerResult::Ok);
    streams.clearPlayed();
    streams.playNext();  // the snapshot
    streams.playNext();
    const auto words = playedShort();
    ASSERT_FALSE(words.empty());
    // Key 50 is 40 + 10, note 10 of the track, which is the note found at tick 960 here.
    EXPECT_EQ(words.front(), 0x400090u | (40 + 10) << 8);  // the note at tick 960
}

// Handing back the buffers lets the move finish. Playback then resumes on its own, with the stream
// running and one MoveDone posted.
TEST_F(PlayerTest, MoveWhilePlayingKeepsPlaying) {
    load(smfFile(0, 96, {noteTrack(300)}));
    startPlaying();
    ASSERT_EQ(player.requestSeek(96 * 20), PlayerResult::Ok);
    while (streams.deliverReturned()) {
    }
    EXPECT_EQ(player.state(), PlayerState::Playing);
    EXPECT_TRUE(streams.running());
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerMoveDoneMessage});
}

// With no stream, Closed or Loaded, requestSeek posts MoveDone at once without opening a stream or
// changing state; two passes give two messages.
TEST_F(PlayerTest, MoveWithoutPlaybackOnlyPostsTheMessage) {
    for (bool loaded : {false, true}) {
        if (loaded) load(smfFile(0, 96, {noteTrack(10)}));
        EXPECT_EQ(player.requestSeek(50), PlayerResult::Ok);
        EXPECT_EQ(player.state(), loaded ? PlayerState::Loaded : PlayerState::Closed);
    }
    EXPECT_EQ(posted.messages(), (std::vector<uint32_t>{PlayerMoveDoneMessage, PlayerMoveDoneMessage}));
    EXPECT_EQ(streams.openCount(), 0);
}

// stop on a paused stream waits for its buffers to come back, so it runs under pumping. It returns
// with the player Loaded and the stream closed, and posts nothing, unlike the end of a file.
TEST_F(PlayerTest, StopWhilePausedReturnsOnlyWhenLoaded) {
    load(smfFile(0, 96, {noteTrack(300)}));
    startPlaying();
    streams.playNext();
    ASSERT_EQ(player.pause(), PlayerResult::Ok);
    // Starts as WrongState so that an Ok proves stop ran and returned.
    PlayerResult result = PlayerResult::WrongState;
    pumping([&] { result = player.stop(); });
    EXPECT_EQ(result, PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_FALSE(streams.isOpen());
    EXPECT_EQ(player.lastStopResult(), StreamResult::Ok);
    EXPECT_TRUE(posted.messages().empty());
    cue();  // every buffer is back in the pool
    EXPECT_EQ(streams.queuedCount(), 1u + MidiStreamPlayer::DefaultBufferCount);
}

// Cued at tick 200, the earlier events reduce to the tempo, the last program per channel and the
// last value per controller, all at delta 0. Volume 100 is replaced by 90, and controller 121 and
// the tick-96 note are dropped. The first event played, at tick 212, gets delta 12 (212 − 200).
TEST_F(PlayerTest, SnapshotBeforeTheFirstNoteReplaysTheStateAtTheStart) {
    TrackBuilder t;
    t.tempo(0, 400000)
        .event(0, {0xC0, 5})
        .event(0, {0xB0, 7, 100})
        .event(0, {0xB0, 121, 0})  // 120..127 are not kept
        .event(10, {0xC1, 9})
        .event(86, {0x90, 60, 64})  // tick 96: before the start
        .event(96, {0xB0, 7, 90})   // tick 192
        .event(20, {0x91, 62, 64})  // tick 212: the first event played
        .event(100, {0x81, 62, 0});
    load(smfFile(0, 96, {t.end()}));
    startPlaying(200);
    streams.playNext();
    streams.playNext();
    const auto played = streams.played();
    const std::vector<FakeStreamEvent> expected = {
        {0, MevtTempo, 400000, {}},
        {0, MevtShortMsg, 0x05C0, {}},
        {0, MevtShortMsg, 0x09C1, {}},
        {0, MevtShortMsg, 0x5A07B0, {}},
        {12, MevtShortMsg, 0x403E91, {}},
        {100, MevtShortMsg, 0x003E81, {}},
    };
    ASSERT_EQ(played.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(played[i].delta, expected[i].delta);
        EXPECT_EQ(played[i].type, expected[i].type);
        EXPECT_EQ(played[i].param, expected[i].param);
    }
}

// The seek buffer's size is checked against how many distinct controllers the snapshot must hold:
// 10 fit in 4096 bytes, and 400, 1000 and 1920 need 8192, 16384 and 32768. Each case ends the
// stream under pumping and unloads, so the next case starts from Closed.
TEST_F(PlayerTest, SeekBufferGrowsToHoldTheSnapshot) {
    struct Case {
        int controllers;  // control changes before the start, all different
        uint32_t size;
    } const cases[] = {{10, 4096}, {400, 8192}, {1000, 16384}, {1920, 32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controllers);
        TrackBuilder t;
        t.tempo(0, 500000).event(0, {0xC0, 1});
        for (int i = 0; i < c.controllers; ++i)
            t.event(0, {static_cast<uint8_t>(0xB0 | i / 120), static_cast<uint8_t>(i % 120), 1});
        t.event(10, {0x90, 60, 64});
        load(smfFile(0, 96, {t.end(10)}));
        cue(5);
        EXPECT_EQ(player.seekBufferSize(), c.size);
        pumping([&] { player.finishStream(); });
        ASSERT_EQ(player.unloadFile(), PlayerResult::Ok);
    }
}

// Live short messages are refused with NoStream while Closed, and also while Cued although a
// stream is open. In Playing and Paused they reach the stream's sentShort in order.
TEST_F(PlayerTest, LiveMessagesGoThroughTheStreamOnlyWhilePlayingOrPaused) {
    EXPECT_EQ(player.sendShortMessage(0x403C90), StreamResult::NoStream);
    load(smfFile(0, 96, {noteTrack(300)}));
    cue();
    EXPECT_EQ(player.sendShortMessage(0x403C90), StreamResult::NoStream);
    ASSERT_EQ(player.play(), PlayerResult::Ok);
    EXPECT_EQ(player.sendShortMessage(0x403C90), StreamResult::Ok);
    ASSERT_EQ(player.pause(), PlayerResult::Ok);
    EXPECT_EQ(player.sendShortMessage(0x003C80), StreamResult::Ok);
    EXPECT_EQ(streams.sentShort(), (std::vector<uint32_t>{0x403C90, 0x003C80}));
}

}  // namespace
}  // namespace reviv
