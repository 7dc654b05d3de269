// Failures: refused files, streams that cannot open, queue or stop.
#include "PlayerFixture.h"

namespace reviv {
namespace {

// A refused load leaves the player Closed. A refused append leaves the loaded document's length,
// track count and image size as they were, and a valid track appended afterwards is still taken.
TEST_F(PlayerTest, RefusedDocumentsLeaveThePreviousState) {
    // A header chunk that announces 5 bytes, under the 6-byte minimum, and does not contain them.
    const std::vector<uint8_t> bad = {'M', 'T', 'h', 'd', 0, 0, 0, 5};
    EXPECT_EQ(player.loadMemory(bad), PlayerResult::BadFile);
    EXPECT_EQ(player.state(), PlayerState::Closed);
    player.setFileName("/nonexistent/file.mid");
    // A path that does not exist is reported here as BadFile.
    EXPECT_EQ(player.loadFile(), PlayerResult::BadFile);
    EXPECT_EQ(player.state(), PlayerState::Closed);

    const auto file = smfFile(0, 96, {noteTrack(4)});
    load(file);
    // Loading from memory clears the file name that was set before.
    EXPECT_TRUE(player.fileName().empty());
    const uint32_t length = player.lengthTicks();
    const std::vector<uint8_t> noEnd = {0x00, 0x90, 60, 64};  // a track without its end
    // The merge runs past the note and finds no end-of-track, so indexing fails.
    EXPECT_EQ(player.addTrack(noEnd), PlayerResult::BadFile);
    EXPECT_EQ(player.lengthTicks(), length);
    EXPECT_EQ(player.trackCount(), 1u);
    // The image keeps the loaded file's size, so nothing of the failed append was kept.
    EXPECT_EQ(player.imageSize(), file.size());
    EXPECT_EQ(player.addTrack(TrackBuilder().event(0, {0x90, 60, 64}).end(1000)), PlayerResult::Ok);
    EXPECT_EQ(player.trackCount(), 2u);
    // The length now comes from the appended track's end at tick 1000.
    EXPECT_EQ(player.lengthTicks(), 1000u);
}

// One way the stream can fail during preroll: the fake results to inject, the result preroll
// should give, and whether the stream is still open afterwards.
struct StreamFailure {
    const char* what;
    FakeStreamResults results;
    PlayerResult expected;
    bool streamLeftOpen;
};

class PrerollFailure : public PlayerTest, public ::testing::WithParamInterface<StreamFailure> {};

TEST_P(PrerollFailure, LeavesThePlayerLoadedAndReady) {
    load(smfFile(0, 96, {noteTrack(300)}));
    player.setDeviceId(3);
    streams.setResults(GetParam().results);
    // Every case gives DeviceNotReady with the player still Loaded; open and time-division
    // failures leave no stream, while prepare and out failures leave it open.
    EXPECT_EQ(player.preroll(0, player.lengthTicks()), GetParam().expected);
    EXPECT_EQ(streams.lastDeviceId(), 3);
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_EQ(player.hasStream(), GetParam().streamLeftOpen);
    // Play needs a cued player, so it is refused.
    EXPECT_EQ(player.play(), PlayerResult::WrongState);

    // Tried again once the stream works: the whole pool is there.
    streams.setResults({});
    PlayerResult result = PlayerResult::WrongState;
    pumping([&] { result = player.preroll(0, player.lengthTicks()); });
    EXPECT_EQ(result, PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Cued);
    // One snapshot buffer plus the whole default pool are queued, so the failed attempt lost no
    // buffer.
    EXPECT_EQ(streams.queuedCount(), 1u + MidiStreamPlayer::DefaultBufferCount);
}

// Each case is named by its what field.
INSTANTIATE_TEST_SUITE_P(
    Stream, PrerollFailure,
    ::testing::Values(StreamFailure{"open", {.open = MidiOutResult::NoSuchDevice}, PlayerResult::DeviceNotReady, false},
                      StreamFailure{"division", {.setTimeDivision = StreamResult::BadParameter}, PlayerResult::DeviceNotReady,
                                    false},
                      StreamFailure{"prepare", {.prepare = StreamResult::BadParameter}, PlayerResult::DeviceNotReady, true},
                      StreamFailure{"out", {.out = StreamResult::NoMemory}, PlayerResult::DeviceNotReady, true}),
    [](const ::testing::TestParamInfo<StreamFailure>& p) { return std::string(p.param.what); });

TEST_F(PlayerTest, UnloadAfterAFailedPrerollTakesBackTheQueuedBuffers) {
    load(smfFile(0, 96, {noteTrack(300)}));
    // The snapshot goes out, then the first pool buffer is refused.
    streams.setResults({.out = StreamResult::NoMemory, .outFailsAfter = 1});
    EXPECT_EQ(player.preroll(0, player.lengthTicks()), PlayerResult::DeviceNotReady);
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    // Only the snapshot is still queued after the failed preroll.
    EXPECT_EQ(streams.queuedCount(), 1u);
    streams.setResults({});
    PlayerResult result = PlayerResult::WrongState;
    // Unloading must take back that queued buffer and close the stream before the player reaches
    // Closed.
    pumping([&] { result = player.unloadFile(); });
    EXPECT_EQ(result, PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Closed);
    EXPECT_FALSE(streams.isOpen());
    load(smfFile(0, 96, {noteTrack(300)}));
    cue();
    EXPECT_EQ(streams.queuedCount(), 1u + MidiStreamPlayer::DefaultBufferCount);
    // After the reload the seek buffer is back at its first size.
    EXPECT_EQ(player.seekBufferSize(), MidiStreamPlayer::FirstSeekBufferSize);
}

TEST_F(PlayerTest, RefusedStopKeepsPlaying) {
    load(smfFile(0, 96, {noteTrack(300)}));
    startPlaying();
    streams.setResults({.stop = StreamResult::Failed});
    // The stream's refusal comes back as DeviceNotReady and is kept as the last stop result, while
    // playback goes on.
    EXPECT_EQ(player.stop(), PlayerResult::DeviceNotReady);
    EXPECT_EQ(player.lastStopResult(), StreamResult::Failed);
    EXPECT_EQ(player.state(), PlayerState::Playing);
    // A move needs playback stopped first, so it fails the same way while the stream keeps
    // refusing.
    EXPECT_EQ(player.requestSeek(5), PlayerResult::DeviceNotReady);
    EXPECT_EQ(player.state(), PlayerState::Playing);
    streams.setResults({});
    PlayerResult result = PlayerResult::WrongState;
    pumping([&] { result = player.stop(); });
    EXPECT_EQ(result, PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_TRUE(posted.messages().empty());  // the refused move posted nothing
}

TEST_F(PlayerTest, RefusedRequeueWhilePlayingStopsPlaybackAndSaysSo) {
    load(smfFile(0, 96, {noteTrack(300)}));
    startPlaying();
    streams.setResults({.out = StreamResult::NoMemory});
    // The first buffer to come back cannot be queued again, which moves the player to Stopping.
    ASSERT_TRUE(streams.playNext());
    EXPECT_EQ(player.state(), PlayerState::Stopping);
    playAll();
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_FALSE(streams.isOpen());
    // The stream-failed message is the only one posted.
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerStreamFailedMessage});
    streams.setResults({});
    cue();  // the pool is whole again
    EXPECT_EQ(streams.queuedCount(), 1u + MidiStreamPlayer::DefaultBufferCount);
}

TEST_F(PlayerTest, MoveBeyondTheEndEndsPlaybackAndStillReportsTheMove) {
    load(smfFile(0, 96, {noteTrack(300)}));
    startPlaying();
    ASSERT_EQ(player.requestSeek(player.lengthTicks() + 100), PlayerResult::Ok);
    while (streams.deliverReturned()) {
    }
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    // The move still reports done though nothing is left to play, and the player ends Loaded.
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerMoveDoneMessage});
}

TEST_F(PlayerTest, MoveThatCannotQueueItsTargetSaysSoAndLeavesThePlayerLoaded) {
    load(smfFile(0, 96, {noteTrack(300)}));
    startPlaying();
    ASSERT_EQ(player.requestSeek(960), PlayerResult::Ok);
    streams.setResults({.open = MidiOutResult::NoSuchDevice});  // the device is gone when the move reopens it
    while (streams.deliverReturned()) {
    }
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    // The failed reopen is reported as a move failure, and the player is left Loaded rather than
    // Playing.
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerMoveFailedMessage});
}

TEST_F(PlayerTest, StopDuringAMoveEndsPlaybackForGood) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        load(smfFile(0, 96, {noteTrack(300)}));
        startPlaying();
        if (paused) {
            ASSERT_EQ(player.pause(), PlayerResult::Ok);
        }
        ASSERT_EQ(player.requestSeek(960), PlayerResult::Ok);
        ASSERT_EQ(player.state(), PlayerState::Stopping);  // the buffers are still out
        PlayerResult result = PlayerResult::WrongState;
        pumping([&] { result = player.stop(); });
        EXPECT_EQ(result, PlayerResult::Ok);
        while (streams.deliverReturned()) {
        }
        EXPECT_EQ(player.state(), PlayerState::Loaded);
        EXPECT_FALSE(streams.isOpen());
        // The move may have finished before Stop came; then it said so.
        for (uint32_t message : posted.messages()) EXPECT_EQ(message, PlayerMoveDoneMessage);
        // Unloads so that the next pass starts from a fresh load.
        ASSERT_EQ(player.unloadFile(), PlayerResult::Ok);
    }
}

TEST_F(PlayerTest, SecondMoveDuringAMoveChangesItsTarget) {
    load(smfFile(0, 96, {noteTrack(300)}));
    startPlaying();
    ASSERT_EQ(player.requestSeek(960), PlayerResult::Ok);
    // A second request while the first is still pending replaces its target; 96 * 30 is 30 quarter
    // notes at division 96.
    ASSERT_EQ(player.requestSeek(96 * 30), PlayerResult::Ok);
    // Nothing is posted until the buffers come back.
    EXPECT_TRUE(posted.messages().empty());
    while (streams.deliverReturned()) {
    }
    // One move-done message is posted, for the final target only.
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerMoveDoneMessage});
    EXPECT_EQ(player.state(), PlayerState::Playing);
    uint32_t tick = 0;
    ASSERT_EQ(player.position(tick), PlayerResult::Ok);
    EXPECT_EQ(tick, 96u * 30);
}

}  // namespace
}  // namespace reviv
