// The transport as the session owns it: commands in, one state out, on the
// real player over in-process ports.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "WiredRig.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;

class SessionTransport : public ::testing::Test {
protected:
    // A 20 s document on disk (church organ holding one key).
    std::string writeDocument() {
        const std::vector<uint8_t> bytes = test::heldNoteFile(40);
        const std::string path = (rig.profilePath().parent_path() / "held.mid").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    test::WiredRig rig{SettingsModel{}};
};

TEST_F(SessionTransport, OpenPlaySeekStopAndNewShowInTheState) {
    const std::string path = writeDocument();
    ASSERT_TRUE(rig.session.openDocument(path, false));
    SessionState s = rig.session.state();
    EXPECT_EQ(s.player, PlayerState::Loaded);
    EXPECT_EQ(s.lengthMs, 20000u);
    EXPECT_EQ(s.documentTitle, "held");
    EXPECT_EQ(s.slider, 0);

    // Half way along the slider, then Play: the player starts there and the
    // window's own port is handed to the stream.
    rig.session.seek(Session::SliderMaximum / 2);
    EXPECT_EQ(rig.session.state().positionMs, 10000u);
    rig.session.play();
    s = rig.session.state();
    EXPECT_EQ(s.player, PlayerState::Playing);
    EXPECT_FALSE(rig.output.midiOutIsOpen());
    std::this_thread::sleep_for(300ms);
    rig.session.followPosition();
    s = rig.session.state();
    EXPECT_GE(s.positionMs, 10000u);
    EXPECT_LT(s.positionMs, 12000u);
    EXPECT_FALSE(s.positionIsRecordClock);
    EXPECT_NEAR(s.slider, static_cast<int>(s.positionMs * Session::SliderMaximum / s.lengthMs), 1);

    // Forward moves on by 500 ms, to the slider's next step; Stop gives the
    // port back.
    const uint32_t before = s.positionMs;
    rig.session.stepPosition(500);
    EXPECT_NEAR(rig.session.state().positionMs, before + 500, 20);
    EXPECT_TRUE(rig.session.stop());
    EXPECT_EQ(rig.session.state().player, PlayerState::Loaded);
    EXPECT_TRUE(rig.output.midiOutIsOpen());

    // New: closed, untitled, at the start.
    ASSERT_TRUE(rig.session.newDocument());
    s = rig.session.state();
    EXPECT_EQ(s.player, PlayerState::Closed);
    EXPECT_EQ(s.documentTitle, "Untitled2");
    EXPECT_EQ(s.lengthMs, 0u);
    EXPECT_EQ(s.slider, 0);
}

TEST_F(SessionTransport, TheEndOfTheFileAndAFailedOpenAreReported) {
    // A missing file: said, and the document stays closed.
    ASSERT_FALSE(rig.session.openDocument("/nonexistent/x.mid", false));
    ASSERT_EQ(rig.host.errors().size(), 1u);
    EXPECT_EQ(rig.host.errors()[0], "Open of MIDI file failed: /nonexistent/x.mid");
    EXPECT_EQ(rig.session.state().player, PlayerState::Closed);

    // Played from near its end, the file ends by itself: the player's message
    // comes back as a task, and the position stands at the end.
    ASSERT_TRUE(rig.session.openDocument(writeDocument(), false));
    rig.session.seek(Session::SliderMaximum - 10);
    rig.session.play();
    std::vector<uint32_t> messages;
    for (size_t n = 1; n < 5 && (messages.empty() || messages.back() != PlayerEndMessage); ++n) {
        ASSERT_TRUE(rig.posted.waitFor(n));
        messages = rig.posted.messages();
    }
    for (const uint32_t m : messages) rig.session.run({SessionTask::Kind::PlayerMessage, m});
    const SessionState s = rig.session.state();
    EXPECT_EQ(s.positionMs, s.lengthMs);
    EXPECT_EQ(s.slider, Session::SliderMaximum);
    EXPECT_TRUE(rig.output.midiOutIsOpen()) << "live notes have the port again";
}

TEST_F(SessionTransport, LoopIsOneValueForTheButtonThePlayerAndTheProfile) {
    EXPECT_FALSE(rig.session.state().loop);
    rig.session.toggleLoop();
    EXPECT_TRUE(rig.session.state().loop);
    EXPECT_TRUE(rig.session.close());
    WindowSettings window;
    loadWindowSettings(Profile(rig.profilePath()).read(), window, true);
    EXPECT_EQ(window.loop, 1);
}

}  // namespace
}  // namespace reviv
