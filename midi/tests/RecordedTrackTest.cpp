/*
 * Drives the recorder through RecorderRig, which feeds note starts, ends and level steps at sample
 * clocks of 11025 per second, and checks the track it adds. The tests cover the exact bytes added
 * to the template when no document is loaded, event order within one tick, velocities under
 * floating and fixed volume, and a recording started part way through a loaded file. They also
 * cover what each document state does with the finished track. Each test starts the rig, moves its
 * clock with at, and finishes it before reading the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RecorderRig.h"
#include "midi/RecordTemplate.h"

namespace reviv {
namespace {

using test::RecorderRig;

// Takes a by value, so the result is a copy of a with b appended; it builds the expected file from
// its parts.
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RecordedTrackTest, SingleNoteBecomesTheSecondTrackOfTheTemplate) {
    // Channel 2 and instrument 5 make the recorded track open with program change 0xC2 0x05.
    RecorderRig rig(test::fixedVolume(), {.channel = 2, .instrument = 5});
    ASSERT_TRUE(rig.start(test::conversion()));
    rig.at(11025);  // 1 s: tick 200 at 5 ms per tick
    rig.on(47);
    rig.at(11025 + 5512);  // 1500 ms: tick 300
    rig.off(47);
    rig.at(30000);
    const RecordingResult r = rig.finish(test::conversion());

    EXPECT_EQ(r.outcome, RecordOutcome::TrackAdded);
    EXPECT_EQ(r.message(), nullptr);
    EXPECT_TRUE(rig.recorder.recordModified());
    const std::vector<uint8_t> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 0x78};
    // The header is rewritten for two tracks, and the template's track is taken from byte 14 on,
    // after its own 14-byte header.
    const std::vector<uint8_t> templateTrack(RecordTemplate.begin() + 14, RecordTemplate.end());
    // The track is 16 bytes long. Delta 0x81 0x48 is the variable-length 200 (1 × 128 + 72), which
    // is tick 200 at 1 s. The program change and the note-on follow at delta 0, with key 0x45 (69,
    // from note 47) and velocity 0x64. Delta 100 reaches tick 300 for the note-off, and end of
    // track follows.
    const std::vector<uint8_t> recorded = {'M',  'T',  'r',  'k',  0, 0,    0,    16,   0x81, 0x48, 0xC2, 0x05,
                                           0x00, 0x92, 0x45, 0x64, 100, 0x82, 0x45, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(rig.document.bytes(), concat(concat(header, templateTrack), recorded));
    // The time display shows the new document's end during a conversion.
    EXPECT_EQ(r.lengthMs, 1500);
    EXPECT_EQ(r.positionMs, 1500);
    EXPECT_EQ(r.sliderPosition, 1000);
}

// Pins RecordTemplate byte for byte, so any change to it also breaks the single-note test, which
// reuses its track.
TEST(RecordedTrackTest, TemplateIsTheFixedNewFile) {
    const std::vector<uint8_t> expected = {
        0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x00, 0x78, 0x4D, 0x54,
        0x72, 0x6B, 0x00, 0x00, 0x00, 0x39, 0x00, 0xFF, 0x01, 0x1C, 0x43, 0x6F, 0x6E, 0x76, 0x65, 0x72,
        0x74, 0x65, 0x64, 0x20, 0x62, 0x79, 0x20, 0x52, 0x65, 0x76, 0x69, 0x76, 0x61, 0x72, 0x75, 0x76,
        0x69, 0x76, 0x6F, 0x64, 0x69, 0x0A, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF,
        0x59, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(RecordTemplate.begin(), RecordTemplate.end()), expected);
}

TEST(RecordedTrackTest, NoteOnComesBeforeNoteOffAtTheSameInstant) {
    RecorderRig rig;
    const auto file = test::millisecondFile();
    ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
    ASSERT_TRUE(rig.start(test::live()));
    rig.at(11025);
    rig.on(40);
    rig.at(22050);
    // On a document with one tick a millisecond, note 40 (key 62) ends at 2000 while note 41 (key
    // 63) starts there, and keyboard key 60 (key 82) is released and pressed again at the same
    // instant.
    rig.off(40);  // ends where the next note and a keyboard note start
    rig.keyOff(60);
    rig.on(41);
    rig.keyOn(60);
    rig.at(33075);
    rig.off(41);
    rig.finish(test::live());

    struct Expected {
        uint32_t tick;
        uint8_t status;
        uint8_t key;
    };
    // At tick 2000 both note-ons come before both note-offs, even though the offs were recorded
    // first.
    const Expected expected[] = {{1000, 0x90, 62}, {2000, 0x90, 63}, {2000, 0x90, 82},
                                 {2000, 0x80, 62}, {2000, 0x80, 82}, {3000, 0x80, 63}};
    const auto events = rig.recordedNotes();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t k = 0; k < events.size(); ++k) {
        EXPECT_EQ(events[k].tick, expected[k].tick) << k;
        EXPECT_EQ(events[k].status, expected[k].status) << k;
        // Among equal keys the sort's own order decides; check the set only.
        if (events[k].tick != 2000) {
            EXPECT_EQ(events[k].data1, expected[k].key) << k;
        }
    }
}

struct VolumeCase {
    const char* name;
    int32_t volume;
    std::vector<float> levels;        // one note per level, each with a constant level
    // The bounds apply to the note-ons in file order and leave room for rounding.
    std::vector<int> lowest, highest;  // the velocity of each note lies between
};

class FloatingVolumeTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(FloatingVolumeTest, VelocitiesAreNormalisedToTheVolume) {
    const VolumeCase& c = GetParam();
    RecorderSettings settings;
    settings.floatingVolume = true;
    RecorderRig rig(settings, {.volume = c.volume});
    ASSERT_TRUE(rig.start(test::conversion()));
    for (size_t k = 0; k < c.levels.size(); ++k) {
        const int note = 30 + static_cast<int>(k);
        rig.at(static_cast<uint32_t>(11025 * (k + 1)));
        rig.on(note, c.levels[k]);
        // Ten steps at the note's own level keep its mean level equal to that level.
        for (int s = 0; s < 10; ++s) rig.step(note, c.levels[k]);
        rig.at(static_cast<uint32_t>(11025 * (k + 1) + 5000));
        rig.off(note);
    }
    rig.at(11025 * 100);
    rig.finish(test::conversion());
    const auto events = rig.recordedNotes();
    ASSERT_EQ(events.size(), 2 * c.levels.size());
    size_t noteIndex = 0;
    for (const auto& e : events) {
        if ((e.status & 0xF0) == 0x80) {
            EXPECT_EQ(e.data2, 0);  // note-offs keep velocity 0
            continue;
        }
        EXPECT_GE(e.data2, c.lowest[noteIndex]) << "note " << noteIndex;
        EXPECT_LE(e.data2, c.highest[noteIndex]) << "note " << noteIndex;
        ++noteIndex;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FloatingVolumeTest,
    ::testing::Values(VolumeCase{"OneNoteLevel4", 100, {4.0f}, {100}, {100}},
                      VolumeCase{"OneNoteSmallLevel", 100, {0.001f}, {99}, {100}},
                      VolumeCase{"OneNoteLargeLevel", 64, {123456.7f}, {63}, {64}},
                      VolumeCase{"OneNoteVolume127", 127, {2.5f}, {126}, {127}},
                      // sqrt((1 + 9) / 2) = 2.236: scale 44.72, the louder note clips
                      VolumeCase{"TwoNotesSpreadAndClip", 100, {1.0f, 9.0f}, {44, 127}, {44, 127}},
                      VolumeCase{"TwoNotesBelowTheClip", 60, {1.0f, 4.0f}, {37, 75}, {38, 76}},
                      // no level at all: scale 1 and velocity 0
                      VolumeCase{"SilentNotes", 100, {0.0f, 0.0f}, {0, 0}, {0, 0}}),
    [](const auto& testInfo) { return testInfo.param.name; });

// Velocity follows each note's mean level over its steps: both notes average 3, so both land at
// the volume, 89 or 90.
TEST(RecordedTrackTest, FloatingVolumeUsesEachNotesMeanLevel) {
    RecorderSettings settings;
    settings.floatingVolume = true;
    RecorderRig rig(settings, {.volume = 90});
    ASSERT_TRUE(rig.start(test::conversion()));
    rig.at(11025);
    rig.on(30, 1.0f);  // levels 1, 4, 4: mean 3
    rig.step(30, 4.0f);
    rig.step(30, 4.0f);
    rig.at(22050);
    rig.off(30);
    rig.on(31, 3.0f);  // levels 3, 3, 3: mean 3
    rig.step(31, 3.0f);
    rig.step(31, 3.0f);
    rig.at(33075);
    rig.off(31);
    rig.finish(test::conversion());
    const auto events = rig.recordedNotes();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].status, 0x90);
    EXPECT_EQ(events[1].status, 0x90);
    EXPECT_EQ(events[0].data2, events[1].data2);
    EXPECT_GE(events[0].data2, 89);
    EXPECT_LE(events[0].data2, 90);
}

TEST(RecordedTrackTest, FixedVolumeKeepsTheWordsVelocity) {
    RecorderRig rig;  // fixed volume
    // The mask clears the velocity byte of note 30's on word, and 37 is put there. Under fixed
    // volume the levels 50 and 0.5 are ignored. Both note-ons share a tick, so only the sum of the
    // two velocities is checked.
    rig.words[30].on = (rig.words[30].on & 0xFF00FFFFu) | (37u << 16);
    ASSERT_TRUE(rig.start(test::conversion()));
    rig.at(11025);
    rig.on(30, 50.0f);
    rig.on(31, 0.5f);
    rig.at(22050);
    rig.off(30);
    rig.off(31);
    rig.finish(test::conversion());
    const auto events = rig.recordedNotes();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].data2 + events[1].data2, 37 + test::Velocity);
}

TEST(RecordedTrackTest, RecordingAlongAFormat0FileStartsAtThePlaybackPosition) {
    // Division 96, tempo 500000: 960 ticks are 5000 ms.
    const std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x40, 0x83,
                                        0x60, 0x80, 0x3C, 0x00, 0x83, 0x60, 0xFF, 0x2F, 0x00};
    const std::vector<uint8_t> file = test::smfFile(0, 96, {track});
    RecorderRig rig;
    ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
    ASSERT_TRUE(rig.start(test::live(500, 1000)));  // half way: 2500 ms
    // 2500 ms is 2.5 × 11025 = 27562.5 samples, expected as 27563.
    EXPECT_EQ(rig.link.recordClock, 27563u);
    rig.on(47);
    rig.at(27563 + 11025);  // one second later: 3500 ms
    rig.off(47);
    const RecordingResult r = rig.finish(test::live(500, 1000));

    const test::ParsedFile f = rig.file();
    ASSERT_TRUE(f.ok);
    // The format 0 file comes back as format 1, with the original track unchanged first and the
    // recording second.
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.trackCount, 2);
    EXPECT_EQ(f.division, 96);
    EXPECT_EQ(f.trackBytes[0], track);
    const auto events = rig.recordedNotes();
    ASSERT_EQ(events.size(), 2u);
    // 2500 ms is 480 ticks and 3500 ms is 672 ticks (3500 × 960 / 5000).
    EXPECT_EQ(events[0].tick, 480u);
    EXPECT_EQ(events[1].tick, 672u);
    EXPECT_EQ(f.tracks[1][0].status, 0xC0);  // the program change leads at the first event's tick
    EXPECT_EQ(f.tracks[1][0].tick, 480u);
    // The document's length is unchanged; the live transport keeps its slider.
    EXPECT_EQ(r.lengthMs, 5000);
    EXPECT_EQ(r.positionMs, 2500);
    EXPECT_EQ(r.sliderPosition, 500);
}

// Each case forces a document state and a load or add failure, records one note live, and checks
// the outcome. An InUse document or a failed template load discards the recording, and a refused
// track reports its message. The bytes and the modified flag change only when a track is added.
TEST(RecordedTrackTest, DocumentThatCannotTakeTheTrackLosesOnlyTheRecording) {
    struct Case {
        const char* name;
        bool preload;
        DocumentState state;
        bool failLoad, failAdd;
        RecordOutcome outcome;
        DocumentState stateAfter;
    };
    const Case cases[] = {
        {"template fails", false, DocumentState::Closed, true, false, RecordOutcome::Discarded, DocumentState::Closed},
        {"document plays", true, DocumentState::InUse, false, false, RecordOutcome::Discarded, DocumentState::InUse},
        {"document paused", true, DocumentState::InUse, false, false, RecordOutcome::Discarded, DocumentState::InUse},
        {"track refused", true, DocumentState::Loaded, false, true, RecordOutcome::AddTrackFailed, DocumentState::Loaded},
        {"track taken", true, DocumentState::Loaded, false, false, RecordOutcome::TrackAdded, DocumentState::Loaded},
        {"template taken", false, DocumentState::Closed, false, false, RecordOutcome::TrackAdded, DocumentState::Loaded},
    };
    const auto file = test::millisecondFile();
    for (const Case& c : cases) {
        RecorderRig rig;
        if (c.preload) {
            ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
        }
        rig.document.forceState(c.state);
        rig.document.failLoad = c.failLoad;
        rig.document.failAdd = c.failAdd;
        // The snapshot shows that a discarded or refused track leaves the document's bytes as they
        // were.
        const std::vector<uint8_t> before = rig.document.bytes();
        ASSERT_TRUE(rig.start(test::live()));
        rig.at(11025);
        rig.on(40);
        rig.at(22050);
        rig.off(40);
        const RecordingResult r = rig.finish(test::live());
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(rig.document.state(), c.stateAfter) << c.name;
        const bool added = c.outcome == RecordOutcome::TrackAdded;
        EXPECT_EQ(rig.recorder.recordModified(), added) << c.name;
        if (!added) {
            EXPECT_EQ(rig.document.bytes(), before) << c.name;
        }
        if (c.outcome == RecordOutcome::AddTrackFailed) {
            ASSERT_NE(r.message(), nullptr);
            EXPECT_STREQ(r.message(), "Can't add new track.");
        } else {
            EXPECT_EQ(r.message(), nullptr) << c.name;
        }
    }
}

}  // namespace
}  // namespace reviv
