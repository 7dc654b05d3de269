// Which operation each state allows, and where it leads.
#include "PlayerFixture.h"

namespace reviv {
namespace {

// The operations checked against every reachable state.
enum class Op { LoadMemory, AddTrack, UnloadFile, Preroll, Play, Pause, Resume };

// Gives each operation a readable label for SCOPED_TRACE.
const char* name(Op op) {
    switch (op) {
    case Op::LoadMemory: return "loadMemory";
    case Op::AddTrack: return "addTrack";
    case Op::UnloadFile: return "unloadFile";
    case Op::Preroll: return "preroll";
    case Op::Play: return "play";
    case Op::Pause: return "pause";
    case Op::Resume: return "resume";
    }
    return "?";
}

// An operation, the states it is accepted in, and the state a successful call must leave.
struct Transition {
    Op op;
    // Both slots are compared with the starting state, so a single allowed state is written twice.
    PlayerState allowedIn[2];  // Closed repeated when there is only one
    PlayerState leadsTo;
};

constexpr PlayerState C = PlayerState::Closed;
// Only preroll has two allowed states, Loaded and Cued, since a cued player may be cued again.
// Every other operation is accepted in exactly one state.
const Transition transitions[] = {
    {Op::LoadMemory, {C, C}, PlayerState::Loaded},
    {Op::AddTrack, {PlayerState::Loaded, PlayerState::Loaded}, PlayerState::Loaded},
    {Op::UnloadFile, {PlayerState::Loaded, PlayerState::Loaded}, PlayerState::Closed},
    {Op::Preroll, {PlayerState::Loaded, PlayerState::Cued}, PlayerState::Cued},
    {Op::Play, {PlayerState::Cued, PlayerState::Cued}, PlayerState::Playing},
    {Op::Pause, {PlayerState::Playing, PlayerState::Playing}, PlayerState::Paused},
    {Op::Resume, {PlayerState::Paused, PlayerState::Paused}, PlayerState::Playing},
};

// The states bringTo can build; Queueing and Resetting are not reached by it.
const PlayerState reachable[] = {PlayerState::Closed, PlayerState::Loaded,  PlayerState::Cued,
                                 PlayerState::Playing, PlayerState::Paused, PlayerState::Stopping};

// Each instance runs the whole operation table starting from one state.
class PlayerStateTable : public PlayerTest, public ::testing::WithParamInterface<PlayerState> {
protected:
    const std::vector<uint8_t> file = smfFile(0, 96, {noteTrack(300)});

    // Reaches a state by the same path a caller would take. Stopping comes from a move while
    // playing, which stays held because the fake hands back no buffers until deliverReturned is
    // called.
    void bringTo(PlayerState target) {
        if (target == PlayerState::Closed) return;
        load(file);
        if (target == PlayerState::Loaded) return;
        cue();
        if (target == PlayerState::Cued) return;
        ASSERT_EQ(player.play(), PlayerResult::Ok);
        if (target == PlayerState::Paused) {
            ASSERT_EQ(player.pause(), PlayerResult::Ok);
        }
        if (target == PlayerState::Stopping) {
            ASSERT_EQ(player.requestSeek(96), PlayerResult::Ok);  // held: nothing handed back yet
        }
        ASSERT_EQ(player.state(), target);
    }
    // Runs one operation and returns its result. Preroll from Cued waits for the open stream's
    // buffers, so it runs under pumping to avoid blocking forever.
    PlayerResult run(Op op) {
        const std::vector<uint8_t> track = TrackBuilder().event(0, {0x90, 60, 64}).end(10);
        switch (op) {
        case Op::LoadMemory: return player.loadMemory(file);
        case Op::AddTrack: return player.addTrack(track);
        case Op::UnloadFile: return player.unloadFile();
        case Op::Preroll: {
            if (player.state() != PlayerState::Cued) return player.preroll(0, player.lengthTicks());
            PlayerResult r = PlayerResult::Ok;  // the open stream gives its buffers back first
            pumping([&] { r = player.preroll(0, player.lengthTicks()); });
            return r;
        }
        case Op::Play: return player.play();
        case Op::Pause: return player.pause();
        case Op::Resume: return player.resume();
        }
        return PlayerResult::Ok;
    }
};

// For each operation, the player is rebuilt from the parameter state. An allowed call must answer
// Ok and land in its target state. A refused call must answer WrongState and change nothing: not
// the state, stream opens, queued buffers or posted messages.
TEST_P(PlayerStateTable, EveryOperationIsAllowedOnlyInItsStates) {
    const PlayerState from = GetParam();
    for (const Transition& t : transitions) {
        SCOPED_TRACE(name(t.op));
        bringTo(from);
        const bool allowed = t.allowedIn[0] == from || t.allowedIn[1] == from;
        const int opens = streams.openCount();
        const size_t queued = streams.queuedCount();
        const size_t messages = posted.messages().size();
        const PlayerResult result = run(t.op);
        if (allowed) {
            EXPECT_EQ(result, PlayerResult::Ok);
            EXPECT_EQ(player.state(), t.leadsTo);
        } else {
            EXPECT_EQ(result, PlayerResult::WrongState);
            EXPECT_EQ(player.state(), from);
            EXPECT_EQ(streams.openCount(), opens);
            EXPECT_EQ(streams.queuedCount(), queued);
            EXPECT_EQ(posted.messages().size(), messages);
        }
        // Back to Closed for the next operation (a held move is carried out first).
        while (streams.deliverReturned()) {
        }
        // stop and finishStream both wait for returned buffers, so they run under pumping. After
        // them the player is at most Loaded, and unloading brings it to Closed.
        pumping([&] {
            player.stop();
            player.finishStream();
        });
        if (player.state() == PlayerState::Loaded) player.unloadFile();
        ASSERT_EQ(player.state(), PlayerState::Closed);
    }
}

// Looks names up by the state's numeric value, so the array must follow PlayerState's declaration
// order, unreached states included.
std::string stateName(const ::testing::TestParamInfo<PlayerState>& p) {
    static const char* const names[] = {"Closed", "Loaded",  "Queueing", "Cued",
                                        "Playing", "Paused", "Stopping", "Resetting"};
    return names[static_cast<int>(p.param)];
}

INSTANTIATE_TEST_SUITE_P(States, PlayerStateTable, ::testing::ValuesIn(reachable), stateName);

// Outside Playing and Paused, stop answers Ok at once, keeps the state, and never calls the
// stream's stop.
TEST_F(PlayerTest, StopOutsidePlaybackReturnsAtOnceAndChangesNothing) {
    EXPECT_EQ(player.stop(), PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Closed);
    load(smfFile(0, 96, {noteTrack(20)}));
    EXPECT_EQ(player.stop(), PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    cue();
    EXPECT_EQ(player.stop(), PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Cued);
    EXPECT_EQ(streams.stopCount(), 0);
}

// position is WrongState when Closed and 0 when Loaded. When Cued it is the preroll start (480).
// While playing it is the start plus the stream's ticks (480 + 100 = 580). When paused it holds at
// 580, it maps a failed stream query to DeviceNotReady, and it is WrongState during Stopping.
TEST_F(PlayerTest, PositionInEveryState) {
    uint32_t tick = 12345;
    EXPECT_EQ(player.position(tick), PlayerResult::WrongState);  // Closed
    load(smfFile(0, 96, {noteTrack(300)}));
    EXPECT_EQ(player.position(tick), PlayerResult::Ok);
    EXPECT_EQ(tick, 0u);
    cue(480);
    EXPECT_EQ(player.position(tick), PlayerResult::Ok);
    EXPECT_EQ(tick, 480u);
    ASSERT_EQ(player.play(), PlayerResult::Ok);
    streams.setTicks(100);
    EXPECT_EQ(player.position(tick), PlayerResult::Ok);
    EXPECT_EQ(tick, 580u);
    ASSERT_EQ(player.pause(), PlayerResult::Ok);
    EXPECT_EQ(player.position(tick), PlayerResult::Ok);
    EXPECT_EQ(tick, 580u);
    // Only the position result is changed; the copy keeps every other result as it was.
    FakeStreamResults failing = streams.results();
    failing.position = StreamResult::Failed;
    streams.setResults(failing);
    EXPECT_EQ(player.position(tick), PlayerResult::DeviceNotReady);
    streams.setResults({});
    ASSERT_EQ(player.requestSeek(0), PlayerResult::Ok);
    EXPECT_EQ(player.state(), PlayerState::Stopping);
    EXPECT_EQ(player.position(tick), PlayerResult::WrongState);
}

}  // namespace
}  // namespace reviv
