// The transport as the session owns it: commands in, one state out, on the
// real player over in-process ports.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "WiredRig.h"
#include "testsupport/Eventually.h"
#include "testsupport/Melody.h"
#include "testsupport/WaveFiles.h"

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
    ASSERT_TRUE(rig.session.openDocument(path));
    SessionState s = rig.session.state();
    EXPECT_EQ(s.player, TransportState::Stopped);
    EXPECT_EQ(s.lengthMs, 20000u);
    EXPECT_EQ(s.documentTitle, "held");
    EXPECT_EQ(s.slider, 0);

    // Half way along the slider, then Play: the player starts there and the
    // window's own port is handed to the stream.
    rig.session.seek(SliderMaximum / 2);
    EXPECT_EQ(rig.session.state().positionMs, 10000u);
    rig.session.play();
    s = rig.session.state();
    EXPECT_EQ(s.player, TransportState::Playing);
    EXPECT_FALSE(rig.output.midiOutIsOpen());
    // The position follows the playing file once it has moved on.
    ASSERT_TRUE(test::eventually([&] {
        rig.session.followPosition();
        return rig.session.state().positionMs > 10000u;
    }));
    s = rig.session.state();
    EXPECT_GE(s.positionMs, 10000u);
    EXPECT_LT(s.positionMs, 12000u);
    EXPECT_FALSE(s.positionIsRecordClock);
    EXPECT_NEAR(s.slider, static_cast<int>(s.positionMs * SliderMaximum / s.lengthMs), 1);

    // Forward moves on by 500 ms, to the slider's next step; Stop gives the
    // port back.
    const uint32_t before = s.positionMs;
    rig.session.stepPosition(500);
    EXPECT_NEAR(rig.session.state().positionMs, before + 500, 20);
    EXPECT_TRUE(rig.session.stop());
    EXPECT_EQ(rig.session.state().player, TransportState::Stopped);
    EXPECT_TRUE(rig.output.midiOutIsOpen());

    // New: closed, untitled, at the start.
    ASSERT_TRUE(rig.session.newDocument());
    s = rig.session.state();
    EXPECT_EQ(s.player, TransportState::NoDocument);
    EXPECT_EQ(s.documentTitle, "Untitled2");
    EXPECT_EQ(s.lengthMs, 0u);
    EXPECT_EQ(s.slider, 0);
}

// A file chosen while another plays plays too; one chosen while none plays
// waits. A held Forward or Rewind moves half a second a step.
TEST_F(SessionTransport, OpenPlaysWhatWasPlayingAndHeldButtonsStep) {
    const std::string path = writeDocument();
    rig.session.beginOpen();
    ASSERT_TRUE(rig.session.openDocument(path));
    EXPECT_EQ(rig.session.state().player, TransportState::Stopped);

    rig.session.seek(SliderMaximum / 2);
    rig.session.followPosition({true, false});
    EXPECT_EQ(rig.session.state().positionMs, 10500u);
    rig.session.followPosition({true, true});
    EXPECT_EQ(rig.session.state().positionMs, 10500u);
    rig.session.followPosition({false, true});
    EXPECT_EQ(rig.session.state().positionMs, 10000u);

    rig.session.play();
    ASSERT_EQ(rig.session.state().player, TransportState::Playing);
    rig.session.beginOpen();
    ASSERT_TRUE(rig.session.openDocument(path));
    EXPECT_EQ(rig.session.state().player, TransportState::Playing);
    EXPECT_TRUE(rig.session.stop());
}

TEST_F(SessionTransport, TheEndOfTheFileAndAFailedOpenAreReported) {
    // A missing file: said, and the document stays closed.
    ASSERT_FALSE(rig.session.openDocument("/nonexistent/x.mid"));
    ASSERT_EQ(rig.host.errors().size(), 1u);
    EXPECT_EQ(rig.host.errors()[0], "Open of MIDI file failed: /nonexistent/x.mid");
    EXPECT_EQ(rig.session.state().player, TransportState::NoDocument);

    // Played from near its end, the file ends by itself: the player's message
    // comes back as a task, and the position stands at the end.
    ASSERT_TRUE(rig.session.openDocument(writeDocument()));
    rig.session.seek(SliderMaximum - 10);
    rig.session.play();
    std::vector<uint32_t> messages;
    for (size_t n = 1; n < 5 && (messages.empty() || messages.back() != PlayerEndMessage); ++n) {
        ASSERT_TRUE(rig.posted.waitFor(n));
        messages = rig.posted.messages();
    }
    for (const uint32_t m : messages) rig.session.run({SessionTask::Kind::PlayerMessage, m});
    const SessionState s = rig.session.state();
    EXPECT_EQ(s.positionMs, s.lengthMs);
    EXPECT_EQ(s.slider, SliderMaximum);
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

// A conversion's slider follows its file to the end. Its recording ends
// before the conversion does, while there is no document yet: the slider
// stays where the file is, not at the start.
TEST_F(SessionTransport, AConversionsSliderStaysWhileItsRecordingBecomesTheDocument) {
    std::vector<test::MelodyNote> melody;
    for (int i = 0; i < 240; ++i) melody.push_back({60 + i % 12, 200 + i * 500, 400});  // two minutes
    const std::string wave = (rig.profilePath().parent_path() / "long.wav").string();
    ASSERT_TRUE(test::writeWave(wave, test::renderMelody(melody, 121000, 11025, 12000), 11025));

    ASSERT_TRUE(rig.session.convert(wave));
    int slider = 0;
    for (int i = 0; i < 2000 && rig.session.converting() && slider == 0; ++i) {
        std::this_thread::sleep_for(5ms);
        rig.session.followPosition();
        slider = rig.session.state().slider;
    }
    ASSERT_TRUE(rig.session.converting()) << "the file converted before the slider could be seen moving";
    ASSERT_GT(slider, 0);
    ASSERT_LT(slider, SliderMaximum);
    // The moment the worker has stopped recording but not yet converting.
    NoteDetector& detector = SessionInternals::detector(rig.session);
    {
        std::lock_guard lock(detector.mutex());
        detector.recordLink().recording = 0;
    }
    rig.session.followPosition();
    const SessionState s = rig.session.state();
    EXPECT_EQ(s.player, TransportState::NoDocument);
    EXPECT_GE(s.slider, slider);
    rig.session.abortConversion();
    rig.session.waitForConversion();
}

}  // namespace
}  // namespace reviv
