/*
 * Tests the note recorder through a rig that sets its sample clock and sends note calls. The tests
 * show that short notes are dropped and short gaps merged, that notes keep their starting words,
 * and that the start clock follows the transport. They also show that the slot table exists only
 * while a recording does, and that loop, keyboard level and minimal duration behave as expected.
 * The rig's clock runs at 11025 samples per second, so 11025 samples are 1000 ms. A recording is
 * started, fed notes and finished before the written track is read back.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "RecorderRig.h"

namespace reviv {
namespace {

using test::RecorderRig;

// Note-on and note-off times in milliseconds of the recorded track, pairwise.
std::vector<std::pair<uint32_t, uint32_t>> notePairs(const std::vector<test::TrackEvent>& events) {
    // Any event whose status nibble is not note-on closes the oldest pending start, first in first
    // out. An end with nothing pending is skipped, and starts that are never closed are left out.
    std::vector<std::pair<uint32_t, uint32_t>> out;
    std::vector<uint32_t> pending;
    for (const auto& e : events) {
        if ((e.status & 0xF0) == 0x90) {
            pending.push_back(e.tick);
        } else if (!pending.empty()) {
            out.emplace_back(pending.front(), e.tick);
            pending.erase(pending.begin());
        }
    }
    return out;
}

struct Step {
    char kind;  // '+' note starts, '-' note ends
    uint32_t clock;
};

struct DurationCase {
    std::string name;
    int32_t minimalMs;
    std::vector<Step> steps;
    uint32_t finishClock;
    std::vector<std::pair<uint32_t, uint32_t>> notesMs;  // expected (on, off) in ms
};

class MinimalDurationTest : public ::testing::TestWithParam<DurationCase> {};

// One note index through the slot rules; the document counts milliseconds so
// that the recorded times can be read off as ticks.
TEST_P(MinimalDurationTest, DropsShortNotesAndMergesShortGaps) {
    const DurationCase& c = GetParam();
    RecorderSettings settings = test::fixedVolume();
    settings.minimalDurationMs = c.minimalMs;
    RecorderRig rig(settings);
    const auto file = test::millisecondFile();
    ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
    ASSERT_TRUE(rig.start(test::live()));
    for (const Step& s : c.steps) {
        // The clock is moved first so that each call is stamped with its step's sample time.
        rig.at(s.clock);
        if (s.kind == '+') rig.on(40); else rig.off(40);
    }
    // Finishing at a later clock closes a note that is still sounding at that clock, so the
    // SoundingAtTheEnd cases are measured up to the finish clock.
    rig.at(c.finishClock);
    const RecordingResult r = rig.finish(test::live());
    // In Gap550Merges the note ends at 11625 and restarts at 12175, a gap of 550 samples, which is
    // below 551. One note therefore runs from 11025 to 12775 samples, which round to 1000 and 1159
    // ms. At 12176 the gap is 551, and two notes result.
    EXPECT_EQ(notePairs(rig.recordedNotes()), c.notesMs);
    // A track with no notes must report NothingRecorded, and any kept note must add a track.
    EXPECT_EQ(r.outcome, c.notesMs.empty() ? RecordOutcome::NothingRecorded : RecordOutcome::TrackAdded);
}

// At 50 ms the minimal duration is 551 samples (551.25 rounded). Times in ms
// are the clock's samples rounded: 11576 samples are 1050 ms.
INSTANTIATE_TEST_SUITE_P(
    Slots, MinimalDurationTest,
    ::testing::Values(
        DurationCase{"Note551IsKept", 50, {{'+', 11025}, {'-', 11576}}, 50000, {{1000, 1050}}},
        DurationCase{"Note550IsDropped", 50, {{'+', 11025}, {'-', 11575}}, 50000, {}},
        DurationCase{"Gap550Merges", 50, {{'+', 11025}, {'-', 11625}, {'+', 12175}, {'-', 12775}}, 50000,
                     {{1000, 1159}}},
        DurationCase{"Gap551Separates", 50, {{'+', 11025}, {'-', 11625}, {'+', 12176}, {'-', 12776}}, 50000,
                     {{1000, 1054}, {1104, 1159}}},
        DurationCase{"ShortNoteThenLongOne", 50, {{'+', 11025}, {'-', 11325}, {'+', 22050}, {'-', 22650}}, 50000,
                     {{2000, 2054}}},
        DurationCase{"SoundingAtTheEnd551IsKept", 50, {{'+', 11025}}, 11576, {{1000, 1050}}},
        DurationCase{"SoundingAtTheEnd550IsDropped", 50, {{'+', 11025}}, 11575, {}},
        DurationCase{"RestartWhileSoundingChangesNothing", 50, {{'+', 11025}, {'+', 11100}, {'-', 11700}}, 50000,
                     {{1000, 1061}}},
        DurationCase{"MergedNoteStillSoundingAtTheEnd", 50, {{'+', 11025}, {'-', 11625}, {'+', 12000}}, 12500,
                     {{1000, 1134}}},
        DurationCase{"EndWithoutStartIsIgnored", 50, {{'-', 11025}, {'+', 22050}, {'-', 33075}}, 50000,
                     {{2000, 3000}}},
        DurationCase{"ZeroMinimalKeepsEveryNote", 0, {{'+', 11025}, {'-', 11025}, {'+', 22050}, {'-', 22061}},
                     50000, {{1000, 1000}, {2000, 2001}}}),
    [](const auto& testInfo) { return testInfo.param.name; });

// One recorded note: its note-on and the times of its on and off in ms.
struct Recorded {
    uint8_t status, key, velocity;
    uint32_t on, off;
    bool operator==(const Recorded&) const = default;
    // Lets gtest print a mismatching note as its status in hex, key, velocity and on..off span.
    friend void PrintTo(const Recorded& r, std::ostream* os) {
        *os << std::hex << "{0x" << int{r.status} << std::dec << " key " << int{r.key} << " velocity "
            << int{r.velocity} << " " << r.on << ".." << r.off << " ms}";
    }
};

// A note is recorded with the words it started with, as it sounded, even when
// transpose, channel or volume rebuild its words before it is complete; a
// restart under another key or channel is a new note, not a merge.
TEST(MidiRecorderTest, NotesKeepTheWordsTheyStartedWith) {
    struct Word {
        int key, channel, velocity;
    };
    struct Case {
        const char* name;
        Word later;           // the note's words from 1000 ms on
        bool restart;         // the note output ends and restarts it at 1000 ms
        uint32_t restartGap;  // samples between its end and restart
        std::vector<Recorded> expected;
    };
    // Note index 40 sounds as key 62 on channel 0 at velocity 100 from 500 ms.
    const Case cases[] = {
        {"transposed while sounding", {64, 0, 100}, true, 0,
         {{0x90, 62, 100, 500, 1000}, {0x90, 64, 100, 1000, 2000}}},
        {"channel changed while sounding", {62, 3, 100}, true, 0,
         {{0x90, 62, 100, 500, 1000}, {0x93, 62, 100, 1000, 2000}}},
        {"volume changed in a short gap merges", {62, 0, 40}, true, 100, {{0x90, 62, 100, 500, 2000}}},
        {"transposed after it ended", {64, 0, 100}, false, 0, {{0x90, 62, 100, 500, 1000}}},
        {"transposed out of range after it ended", {200, 0, 100}, false, 0, {{0x90, 62, 100, 500, 1000}}},
    };
    // Each case builds a fresh rig so no slot state carries over; note 40 first sounds from 5513
    // samples (500 ms) to 11025 (1000 ms).
    for (const Case& c : cases) {
        RecorderSettings settings = test::fixedVolume();
        RecorderRig rig(settings);
        const auto file = test::millisecondFile();
        ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
        ASSERT_TRUE(rig.start(test::live()));
        rig.at(5513);
        rig.on(40);
        rig.at(11025);
        rig.off(40);
        {
            // The words are replaced while the rig's mutex is held. A key above 127 gets empty
            // words.
            std::lock_guard<std::mutex> g(rig.mutex);
            rig.words[40] = c.later.key > 127 ? NoteWordPair{}
                                              : test::wordsOf(c.later.key - 22, c.later.channel, c.later.velocity);
        }
        // With a gap of 0, the changed key or channel starts a second note at 1000 ms. In the
        // volume case the restart after 100 samples merges, so the first note runs on to 2000 ms
        // with velocity 100.
        if (c.restart) {
            rig.at(11025 + c.restartGap);
            rig.on(40);
            rig.at(22050);
            rig.off(40);
        }
        rig.finish(test::live());
        std::vector<Recorded> got;
        const auto events = rig.recordedNotes();
        for (const auto& p : notePairs(events)) {
            for (const auto& e : events) {
                if ((e.status & 0xF0) == 0x90 && e.tick == p.first)
                    got.push_back({e.status, e.data1, e.data2, p.first, p.second});
            }
        }
        EXPECT_EQ(got, c.expected) << c.name;
        // Every note-off names the key and channel of its note-on.
        std::vector<std::pair<uint8_t, uint8_t>> ons, offs;
        // Ons and offs are listed as (channel, key) in event order, so the lists match only if the
        // i-th off names the i-th on's channel and key.
        for (const auto& e : events) {
            ((e.status & 0xF0) == 0x90 ? ons : offs).emplace_back(e.status & 0x0F, e.data1);
        }
        EXPECT_EQ(ons, offs) << c.name;
    }
}

TEST(MidiRecorderTest, StartClockFollowsTheTransport) {
    struct Case {
        const char* name;
        bool loadFile;
        TransportPosition transport;
        uint32_t clock;
    };
    // The document lasts 5000 ms (960 ticks at division 96, default tempo).
    const std::vector<uint8_t> file =
        test::smfFile(0, 96, {{0x00, 0x90, 0x3C, 0x40, 0x87, 0x40, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}});
    // The clock is 0 with no document, with no slider range, or during a conversion. Otherwise,
    // 250 of 1000 picks a quarter of the 5000 ms. A player position of 9000 ms lies past the end
    // and stops at 5000 ms, which is 55125 samples.
    const Case cases[] = {
        {"no document", false, test::live(250, 1000), 0},
        {"quarter of the slider", true, test::live(250, 1000), 13781},  // 1250 ms, 13781.25 samples
        {"slider end", true, test::live(1000, 1000), 55125},
        {"slider without range", true, test::live(0, 0), 0},
        {"conversion", true, TransportPosition{true, 500, 1000, false}, 0},
        // The player's own position, exact where the slider has a step of 5 ms.
        {"player's position", true, TransportPosition{false, 250, 1000, false, 1253}, 13814},  // 13814.3
        {"player's position past the end", true, TransportPosition{false, 1000, 1000, false, 9000}, 55125},
    };
    for (const Case& c : cases) {
        RecorderRig rig;
        if (c.loadFile) {
            ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
        }
        // The clock stands at 777 samples, a value no expected start matches, so each start clock
        // is shown to come from the transport.
        rig.at(777);
        ASSERT_TRUE(rig.recorder.startRecording(c.transport)) << c.name;
        EXPECT_EQ(rig.link.recordClock, c.clock) << c.name;
    }
}

TEST(MidiRecorderTest, SlotTableIsSharedOnlyWhileARecordingExists) {
    RecordLink link;
    std::mutex mutex;
    // The link, mutex and document outlive the recorder, which is destroyed at the end of the
    // inner scope while they are still checked.
    test::FakeDocument document;
    {
        const OutputControls controls;
        MidiRecorder recorder(link, controls, mutex, document);
        EXPECT_EQ(link.slots, nullptr);
        ASSERT_TRUE(recorder.startRecording(test::conversion()));
        ASSERT_NE(link.slots, nullptr);
        for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(link.slots[i].state, SlotState::Idle);
        recorder.finishRecording(test::conversion());
        EXPECT_EQ(link.slots, nullptr);
        ASSERT_TRUE(recorder.startRecording(test::conversion()));
        ASSERT_NE(link.slots, nullptr);
    }
    EXPECT_EQ(link.slots, nullptr);  // a destroyed recorder leaves no table behind
}

TEST(MidiRecorderTest, TakesNoNotesUnlessRecordingWithBothWords) {
    RecorderRig rig;
    rig.words[10].on = 0;   // note number outside 0..127
    rig.words[11].off = 0;
    // Starting only arms the recorder: until link.recording is set, note 20, played between 1000
    // and 20000 samples, is not taken.
    ASSERT_TRUE(rig.recorder.startRecording(test::conversion()));  // armed: recording not set yet
    rig.at(1000);
    rig.on(20);
    rig.at(20000);
    rig.off(20);
    {
        std::lock_guard<std::mutex> g(rig.mutex);
        rig.link.recording = 1;
    }
    rig.at(30000);
    // Notes 10 and 11 each lack one word, and -1 and NoteCount lie outside the note table, so none
    // of these may reach the track.
    for (int i : {10, 11, -1, NoteCount}) rig.on(i);
    rig.at(60000);
    for (int i : {10, 11, -1, NoteCount}) rig.off(i);
    const RecordingResult r = rig.finish(test::conversion());
    // With no note taken, the document is never loaded and stays closed, and every reported length
    // and position is 0.
    EXPECT_EQ(r.outcome, RecordOutcome::NothingRecorded);
    EXPECT_EQ(rig.document.state(), DocumentState::Closed);
    EXPECT_EQ(rig.document.loadCalls, 0);
    EXPECT_EQ(r.lengthMs, 0);
    EXPECT_EQ(r.positionMs, 0);
    EXPECT_EQ(r.sliderPosition, 0);
    EXPECT_FALSE(rig.recorder.recordModified());
}

TEST(MidiRecorderTest, KeyboardNotesNeedNoMinimalDurationButAreNotTakenDuringAConversion) {
    for (bool converting : {false, true}) {
        RecorderRig rig;
        const auto file = test::millisecondFile();
        ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
        ASSERT_TRUE(rig.start(converting ? test::conversion() : test::live()));
        // The keyboard note lasts 11 samples, which is 1 ms, yet in live recording it is kept at
        // 1000 and 1001 ms.
        rig.at(11025);
        rig.keyOn(30);
        rig.at(11036);
        rig.keyOff(30);
        rig.at(12000);
        rig.on(50);  // a detected note makes sure a track is written either way
        rig.at(33075);
        rig.off(50);
        rig.finish(test::live());
        const auto events = rig.recordedNotes();
        // During a conversion only detected note 50 is written, as key 72. In live recording the
        // keyboard note comes first, as key 52 (30 plus 22).
        if (converting) {
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[0].data1, 72);
        } else {
            ASSERT_EQ(events.size(), 4u);
            EXPECT_EQ(events[0].tick, 1000u);
            EXPECT_EQ(events[0].status, 0x90);
            EXPECT_EQ(events[0].data1, 52);
            EXPECT_EQ(events[1].tick, 1001u);
            EXPECT_EQ(events[1].status, 0x80);
        }
    }
}

TEST(MidiRecorderTest, KeyboardLevelFollowsVolumeAndDisplayHeight) {
    // The level is the square of volume/127 times the height. Volume 100 at height 100 gives
    // 0.7874² × 10000 ≈ 6200.01, and volume 127 at height 254 gives 254² = 64516.
    EXPECT_FLOAT_EQ(MidiRecorder::keyboardLevelFor(127, 100), 10000.0f);
    EXPECT_FLOAT_EQ(MidiRecorder::keyboardLevelFor(0, 100), 0.0f);
    EXPECT_NEAR(MidiRecorder::keyboardLevelFor(100, 100), 6200.0124f, 0.001f);
    EXPECT_FLOAT_EQ(MidiRecorder::keyboardLevelFor(127, 254), 64516.0f);

    RecorderRig rig;
    rig.setVolume(127);
    EXPECT_FLOAT_EQ(rig.recorder.keyboardLevel(), 10000.0f);
    rig.recorder.setSpectrumHeight(254);
    EXPECT_FLOAT_EQ(rig.recorder.keyboardLevel(), 64516.0f);
    rig.recorder.setMinimalDuration(1000);
    // Milliseconds become samples at 11025 per second. The value 194783097 ms gives 2147483644.4
    // samples, which rounds to 2147483644, just under 2^31−1.
    EXPECT_EQ(rig.recorder.minimalDurationSamples(), 11025u);
    rig.recorder.setMinimalDuration(194783097);
    EXPECT_EQ(rig.recorder.minimalDurationSamples(), 2147483644u);
}

TEST(MidiRecorderTest, LoopIsOffWhileRecordingAndRestoredFromTheButton) {
    for (bool pressed : {false, true}) {
        RecorderRig rig;
        // Loop is switched on before starting so that turning it off is visible. After finishing,
        // loop follows loopPressed, not the value it had before.
        rig.document.setLoop(true);
        ASSERT_TRUE(rig.start(test::live()));
        EXPECT_FALSE(rig.document.loop());
        TransportPosition t = test::live();
        t.loopPressed = pressed;
        rig.finish(t);
        EXPECT_EQ(rig.document.loop(), pressed);
    }
}

}  // namespace
}  // namespace reviv
