// The player on the real timed stream and its threads, into an output that
// keeps what it was sent. Timing is not checked here, only what arrives.
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "TimestampingPort.h"
#include "platform/TimedMidiStreamSystem.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;

// A quick file: 96 ticks per quarter at 20 ms per quarter.
std::vector<uint8_t> quickFile(int notes) {
    // At a tempo of 20000 µs per quarter and division 96, each note takes 24 ticks on plus 24 off,
    // 48 ticks or 10 ms. So 300 notes last about three seconds.
    TrackBuilder t;
    t.tempo(0, 20000).event(0, {0xC0, 3});
    for (int i = 0; i < notes; ++i) {
        const auto key = static_cast<uint8_t>(50 + i % 30);
        t.event(i == 0 ? 0 : 24, {0x90, key, 0x40});
        t.event(24, {0x80, key, 0x00});
    }
    return smfFile(0, 96, {t.end()});
}

// Counts note-ons with non-zero velocity; bits 16..23 hold the velocity, and a zero-velocity
// note-on would end a note.
size_t noteOns(const std::vector<SentMessage>& sent) {
    size_t n = 0;
    for (const SentMessage& m : sent)
        if (m.kind == SentMessage::Short && (m.word & 0xF0) == 0x90 && (m.word >> 16) != 0) ++n;
    return n;
}

// Polls every millisecond for up to ten seconds, and returns false if the condition never held.
bool eventually(const std::function<bool()>& ready) {
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        if (ready()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

class PlayerOnTimedStream : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(player.allocateBuffers(), PlayerResult::Ok);
        player.setNotifyWindow(&posted);
    }

    TimestampingOutSystem outs;
    PostedMessages posted;
    TimedMidiStreamSystem streams{outs};
    // Members are destroyed in reverse order, so the player goes before the timed stream system
    // and the output it writes into.
    MidiStreamPlayer player{streams};  // closes its stream before the system goes
};

// Every note must reach the output once, and note-ons must follow the file's key cycle 50..79 in
// order across the pool's refills.
TEST_F(PlayerOnTimedStream, PlaysTheWholeFileAndPostsTheEnd) {
    constexpr int Notes = 300;  // several rounds of the pool
    ASSERT_EQ(player.loadMemory(quickFile(Notes)), PlayerResult::Ok);
    ASSERT_EQ(player.preroll(0, player.lengthTicks()), PlayerResult::Ok);
    ASSERT_EQ(player.play(), PlayerResult::Ok);
    ASSERT_TRUE(posted.waitFor(1));
    EXPECT_EQ(posted.messages(), std::vector<uint32_t>{PlayerEndMessage});
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_FALSE(player.hasStream());
    const auto sent = outs.log->snapshot();
    EXPECT_EQ(noteOns(sent), static_cast<size_t>(Notes));
    std::vector<uint32_t> keys;
    for (const SentMessage& m : sent)
        if (m.kind == SentMessage::Short && (m.word & 0xF0) == 0x90) keys.push_back((m.word >> 8) & 0x7F);
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(keys[i], 50 + i % 30) << i;
}

// Looping never posts an end. Waiting for 45 note-ons from a 20-note file proves that at least two
// restarts happened before stop returns the player to Loaded.
TEST_F(PlayerOnTimedStream, LoopsUntilStoppedAndStopReturnsLoaded) {
    ASSERT_EQ(player.loadMemory(quickFile(20)), PlayerResult::Ok);
    player.setLoop(true);
    ASSERT_EQ(player.preroll(0, player.lengthTicks()), PlayerResult::Ok);
    ASSERT_EQ(player.play(), PlayerResult::Ok);
    ASSERT_TRUE(eventually([&] { return noteOns(outs.log->snapshot()) >= 45; }));  // more than two rounds
    EXPECT_EQ(player.stop(), PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_FALSE(player.hasStream());
    EXPECT_TRUE(posted.messages().empty());
}

// While playing, the position after MoveDone may already be past tick 48000, because playback goes
// on. While paused the stream does not advance, so the position must be exactly 960.
TEST_F(PlayerOnTimedStream, MovesWhilePlayingAndWhilePaused) {
    ASSERT_EQ(player.loadMemory(quickFile(2000)), PlayerResult::Ok);
    ASSERT_EQ(player.preroll(0, player.lengthTicks()), PlayerResult::Ok);
    ASSERT_EQ(player.play(), PlayerResult::Ok);
    ASSERT_EQ(player.requestSeek(96 * 500), PlayerResult::Ok);
    ASSERT_TRUE(posted.waitFor(1));
    EXPECT_EQ(player.state(), PlayerState::Playing);
    uint32_t tick = 0;
    ASSERT_EQ(player.position(tick), PlayerResult::Ok);
    EXPECT_GE(tick, 96u * 500);

    ASSERT_EQ(player.pause(), PlayerResult::Ok);
    ASSERT_EQ(player.requestSeek(96 * 10), PlayerResult::Ok);
    ASSERT_TRUE(posted.waitFor(2));
    EXPECT_EQ(posted.messages(), (std::vector<uint32_t>{PlayerMoveDoneMessage, PlayerMoveDoneMessage}));
    EXPECT_EQ(player.state(), PlayerState::Paused);
    ASSERT_EQ(player.position(tick), PlayerResult::Ok);
    EXPECT_EQ(tick, 96u * 10);

    EXPECT_EQ(player.stop(), PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Loaded);
}

// Stop, and a second move, arriving while a move is under way on the stream's
// own thread: many rounds, so that every interleaving gets its turn.
TEST_F(PlayerOnTimedStream, StopOrAnotherMoveDuringAMoveWins) {
    // Rounds mix paused starts (every third) with a stop or a second move (alternating), so all
    // four pairings recur. Every round re-cues from Loaded, which each branch's stop leaves.
    ASSERT_EQ(player.loadMemory(quickFile(2000)), PlayerResult::Ok);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(player.preroll(0, player.lengthTicks()), PlayerResult::Ok);
        ASSERT_EQ(player.play(), PlayerResult::Ok);
        const bool paused = round % 3 == 2;
        if (paused) {
            ASSERT_EQ(player.pause(), PlayerResult::Ok);
        }
        ASSERT_EQ(player.requestSeek(96 * 100), PlayerResult::Ok);
        if (round % 2 == 0) {
            // Stop wins: nothing plays afterwards, whatever the move had reached.
            ASSERT_EQ(player.stop(), PlayerResult::Ok);
            ASSERT_EQ(player.state(), PlayerState::Loaded);
            // The state is checked again after a short sleep, so that a move finishing late on the
            // stream's thread cannot reopen playback after stop.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ASSERT_EQ(player.state(), PlayerState::Loaded);
            ASSERT_FALSE(player.hasStream());
        } else {
            // The second target wins, whether or not the first move had finished.
            ASSERT_EQ(player.requestSeek(96 * 700), PlayerResult::Ok);
            uint32_t tick = 0;
            // Waits until playback settles at or beyond the second target, tick 67200. The check
            // of Paused against Playing then shows the pause survived both moves.
            ASSERT_TRUE(eventually([&] {
                const PlayerState st = player.state();
                return (st == PlayerState::Playing || st == PlayerState::Paused) && player.position(tick) == PlayerResult::Ok &&
                       tick >= 96u * 700;
            }));
            EXPECT_EQ(player.state(), paused ? PlayerState::Paused : PlayerState::Playing);
            ASSERT_EQ(player.stop(), PlayerResult::Ok);
        }
    }
    // Stops post nothing and no round runs to the file's end, so MoveDone is the only message
    // allowed.
    for (uint32_t message : posted.messages()) EXPECT_EQ(message, PlayerMoveDoneMessage);
}

// A second thread sends live messages without pause while the file ends. Once the end is posted,
// sendShortMessage must answer NoStream, because the stream is gone.
TEST_F(PlayerOnTimedStream, LiveMessagesRaceTheEndOfPlaybackSafely) {
    ASSERT_EQ(player.loadMemory(quickFile(40)), PlayerResult::Ok);
    ASSERT_EQ(player.preroll(0, player.lengthTicks()), PlayerResult::Ok);
    ASSERT_EQ(player.play(), PlayerResult::Ok);
    std::atomic<bool> ended{false};
    std::thread audio([&] {
        while (!ended) {
            player.sendShortMessage(0x403090);
            player.sendShortMessage(0x003080);
        }
    });
    EXPECT_TRUE(posted.waitFor(1));
    ended = true;
    audio.join();
    EXPECT_EQ(player.sendShortMessage(0x403090), StreamResult::NoStream);
}

}  // namespace
}  // namespace reviv
