// The player seen through the recorder's document and the note output's live
// stream, on the timed stream over in-process ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "RecorderRig.h"
#include "WiredRig.h"
#include "midi/MidiRecorder.h"
#include "session/PlayerDocument.h"
#include "session/PlayerLiveStream.h"
#include "midi/RecordTemplate.h"
#include "platform/FakeMidiOut.h"
#include "platform/TimedMidiStreamSystem.h"
#include "playback/MidiStreamPlayer.h"
#include "testsupport/FileBytes.h"

namespace reviv {
namespace {

using test::heldNoteFile;

class PlayerAdapters : public ::testing::Test {
protected:
    // Every test needs the buffers before it loads, cues or records.
    void SetUp() override { ASSERT_EQ(player.allocateBuffers(), PlayerResult::Ok); }

    void load(const std::vector<uint8_t>& file) { ASSERT_EQ(player.loadMemory(file), PlayerResult::Ok); }
    // Cues the whole file, from tick 0 to its length, then plays; the first result that is not Ok
    // is returned and nothing further is tried.
    PlayerResult playFromStart() {
        if (const PlayerResult result = player.preroll(0, player.lengthTicks()); result != PlayerResult::Ok)
            return result;
        return player.play();
    }

    // One detected note of index `note` from clock `on` to clock `off`, as the
    // detector and the note output report it: under the lock.
    void recordNote(int note, uint32_t on, uint32_t off) {
        std::lock_guard lock(mutex);
        link.recordClock = on;
        recorder.noteStarted(NoteEvent{.note = note}, test::wordsOf(note));
        link.recordClock = off;
        recorder.noteEnded(NoteEvent{.note = note}, test::wordsOf(note));
    }
    // startRecording runs first; the flag that marks the link as recording is raised afterwards,
    // under the same lock the note reports take.
    bool start(const TransportPosition& t) {
        const bool ok = recorder.startRecording(t);
        std::lock_guard lock(mutex);
        link.recording = 1;
        return ok;
    }
    // The flag is dropped under the lock before finishRecording is called.
    RecordingResult finish(const TransportPosition& t) {
        {
            std::lock_guard lock(mutex);
            link.recording = 0;
        }
        return recorder.finishRecording(t);
    }
    test::ParsedFile image() const { return test::parseSmf(player.image(), player.imageSize()); }

    // These are declared in the order each needs the one before: the streams run over the fake
    // ports, the player over the streams, and both adapters over the player, and members are built
    // in this order.
    FakeMidiOutSystem outs{{{0, "Port A"}}};
    TimedMidiStreamSystem streams{outs};
    MidiStreamPlayer player{streams};
    PlayerDocument document{player};
    PlayerLiveStream live{player};

    RecordLink link;
    const OutputControls controls;
    std::mutex mutex;
    // Built last because it holds the link, the controls, the mutex and the document adapter
    // declared above.
    MidiRecorder recorder{link, controls, mutex, document, test::fixedVolume()};
};

TEST_F(PlayerAdapters, LiveStreamIsOpenOnlyWhilePlayingOrPaused) {
    struct Step {
        const char* name;
        std::function<PlayerResult()> action;
        bool playingOrPaused;
        bool openStream;  // the player holds the device
        bool wordArrives;
    };
    const Step steps[] = {
        {"closed", [] { return PlayerResult::Ok; }, false, false, false},
        {"loaded", [&] { return player.loadMemory(heldNoteFile(40)); }, false, false, false},
        {"cued", [&] { return player.preroll(0, player.lengthTicks()); }, false, true, false},
        {"playing", [&] { return player.play(); }, true, true, true},
        {"paused", [&] { return player.pause(); }, true, true, true},
        {"resumed", [&] { return player.resume(); }, true, true, true},
        {"stopped", [&] { return player.stop(); }, false, false, false},
    };
    // Raised before each send so that every step sends a word of its own; finding that word among
    // the ports' words shows whether this step's send got through.
    uint32_t key = 60;
    for (const Step& s : steps) {
        ASSERT_EQ(s.action(), PlayerResult::Ok) << s.name;
        EXPECT_EQ(live.playingOrPaused(), s.playingOrPaused) << s.name;
        EXPECT_EQ(live.hasOpenStream(), s.openStream) << s.name;
        // The stream is not busy at any step, whether or not it is open.
        EXPECT_FALSE(live.busy()) << s.name;
        const uint32_t word = 0x400090u | (++key << 8);
        live.sendOnStream(word);
        const auto sent = outs.shortWords();
        EXPECT_EQ(std::find(sent.begin(), sent.end(), word) != sent.end(), s.wordArrives) << s.name;
    }
}

TEST_F(PlayerAdapters, RecordingWithoutAFileFillsThePlayerFromTheTemplate) {
    ASSERT_TRUE(start(test::conversion()));
    recordNote(47, 11025, 22050);  // 1 s to 2 s: ticks 200 to 400 at 5 ms
    const RecordingResult r = finish(test::conversion());
    ASSERT_EQ(r.outcome, RecordOutcome::TrackAdded);
    // With no file loaded, the recorder fills the player from the template and leaves it loaded
    // but not playing.
    EXPECT_EQ(player.state(), PlayerState::Loaded);
    EXPECT_EQ(player.trackCount(), 2u);
    // The length ends at the note's last tick, 400, which at 5 ms a tick is the 2000 ms checked
    // below.
    EXPECT_EQ(player.lengthTicks(), 400u);
    EXPECT_EQ(r.lengthMs, 2000);

    const test::ParsedFile f = image();
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.division, 120);
    // Everything after the template's first 22 bytes is compared with the first track's bytes, so
    // the template's track is carried over unchanged.
    const std::vector<uint8_t> templateTrack(RecordTemplate.begin() + 22, RecordTemplate.end());
    EXPECT_EQ(f.trackBytes[0], templateTrack);
    ASSERT_EQ(f.tracks[1].size(), 4u);  // program change, note on, note off, end
    EXPECT_EQ(f.tracks[1][1].tick, 200u);
    // The note of index 47 is written as key 69.
    EXPECT_EQ(f.tracks[1][1].data1, 69);
    EXPECT_EQ(f.tracks[1][2].tick, 400u);

    // A second recording is one more track; the saved file is the player's image.
    ASSERT_TRUE(start(test::live()));
    recordNote(50, 0, 11025);
    ASSERT_EQ(finish(test::live()).outcome, RecordOutcome::TrackAdded);
    EXPECT_EQ(player.trackCount(), 3u);
    const auto path = std::filesystem::temp_directory_path() / "reviv-player-document.mid";
    ASSERT_TRUE(recorder.saveRecord(path.string()).ok);
    // The saved file holds exactly the player's image.
    EXPECT_EQ(test::readFile(path.string()), std::vector<uint8_t>(player.image(), player.image() + player.imageSize()));
    std::filesystem::remove(path);
}

TEST_F(PlayerAdapters, RecordingAlongALoadedFileStartsAtItsPositionAndRestoresLoop) {
    load(heldNoteFile(10));  // 960 ticks, 5000 ms
    player.setLoop(true);
    // Recording starts at position 500 of 1000, which is half of the 5000 ms.
    ASSERT_TRUE(start(test::live(500, 1000)));  // half way: 2500 ms
    EXPECT_FALSE(player.loop()) << "no loop while recording";
    {
        std::lock_guard lock(mutex);
        // 2500 ms at 11025 clocks a second is 27562.5, held here as 27563.
        EXPECT_EQ(link.recordClock, 27563u);
    }
    recordNote(47, 27563, 27563 + 11025);  // 2500 ms to 3500 ms
    // Loop is pressed at the end, and finishing restores the player's loop, which recording had
    // turned off.
    const TransportPosition loopPressed{false, 500, 1000, true};
    ASSERT_EQ(finish(loopPressed).outcome, RecordOutcome::TrackAdded);
    EXPECT_TRUE(player.loop());
    const test::ParsedFile f = image();
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.format, 1);
    ASSERT_EQ(f.tracks.size(), 2u);
    ASSERT_EQ(f.tracks[1].size(), 4u);
    // Half of 960 ticks is 480; the 1000 ms note spans 960 × 1000 / 5000 = 192 ticks, so it ends
    // at 672.
    EXPECT_EQ(f.tracks[1][1].tick, 480u);
    EXPECT_EQ(f.tracks[1][2].tick, 672u);
}

TEST_F(PlayerAdapters, APlayingFileTakesNoTrackUntilItStops) {
    load(heldNoteFile(40));
    ASSERT_EQ(playFromStart(), PlayerResult::Ok);
    ASSERT_TRUE(start(test::live()));
    recordNote(47, 0, 11025);
    // When the take is finished while the file still plays, it is discarded and the player keeps
    // its one track.
    EXPECT_EQ(finish(test::live()).outcome, RecordOutcome::Discarded);
    EXPECT_EQ(player.trackCount(), 1u);

    ASSERT_TRUE(start(test::live()));
    recordNote(47, 0, 11025);
    // Stopping before finishing lets the same kind of take become a second track.
    ASSERT_EQ(player.stop(), PlayerResult::Ok);
    EXPECT_EQ(finish(test::live()).outcome, RecordOutcome::TrackAdded);
    EXPECT_EQ(player.trackCount(), 2u);
}

}  // namespace
}  // namespace reviv
