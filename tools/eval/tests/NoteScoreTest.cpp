/*
 * Tests note scoring and MIDI note reading. scoreNotes pairs true notes with estimated ones and
 * fills a ScoreCounts with matches, onset matches, octave errors, measured onset errors, split
 * notes and repeats. ScoreCounts::add merges results, and fMeasure, precision, recall, splitShare,
 * median and meanAbsolute condense them. notesFromSmf is checked on a hand-built two-track file
 * with a tempo change.
 */
#include <gtest/gtest.h>

#include "eval/NoteList.h"
#include "eval/NoteScore.h"
#include "testsupport/SmfBuilder.h"

namespace reviv::eval {
namespace {

using test::TrackBuilder;

// The expected counts for one scoring case; errorsMeasured is the expected size of onsetErrors.
struct ScoreCase {
    const char* what;
    std::vector<Note> reference;
    std::vector<Note> estimated;
    std::size_t noteMatches;
    std::size_t onsetMatches;
    std::size_t octaveErrors;
    std::size_t errorsMeasured;
};

TEST(NoteScore, MatchesByPitchAndOnsetWindow) {
    // The cases fix the rules. A note match needs the same pitch and an onset within 50 ms. An
    // onset match ignores pitch. An onset 51 ms off is measured but not matched, and one 300 ms
    // off is not measured at all. A pitch whole octaves from a true note counts as an octave
    // error. Each true note is matched at most once.
    const std::vector<ScoreCase> cases = {
        {"exact", {{60, 1.0, 1.5}}, {{60, 1.0, 1.2}}, 1, 1, 0, 1},
        {"49 ms late still counts", {{60, 1.0, 1.5}}, {{60, 1.049, 1.5}}, 1, 1, 0, 1},
        {"51 ms late is wrong but measured", {{60, 1.0, 1.5}}, {{60, 1.051, 1.5}}, 0, 0, 0, 1},
        {"wrong pitch: onset only", {{60, 1.0, 1.5}}, {{61, 1.0, 1.5}}, 0, 1, 0, 0},
        {"octave error", {{60, 1.0, 1.5}}, {{72, 1.1, 1.5}}, 0, 0, 1, 0},
        {"two octaves below", {{60, 1.0, 1.5}}, {{36, 1.0, 1.5}}, 0, 1, 1, 0},
        {"a true note is matched once", {{60, 1.0, 1.5}}, {{60, 1.0, 1.1}, {60, 1.02, 1.5}}, 1, 1, 0, 1},
        {"nothing found", {{60, 1.0, 1.5}, {62, 2.0, 2.5}}, {}, 0, 0, 0, 0},
        {"beyond the error window", {{60, 1.0, 1.5}}, {{60, 1.3, 1.5}}, 0, 0, 0, 0},
        {"a chord: each note matched once", {{60, 1.0, 2.0}, {64, 1.0, 2.0}, {67, 1.0, 2.0}},
         {{67, 1.01, 2.0}, {60, 1.0, 2.0}, {64, 1.02, 2.0}}, 3, 3, 0, 3},
        {"a strum found as a block chord", {{48, 1.0, 2.0}, {55, 1.02, 2.0}, {60, 1.04, 2.0}},
         {{48, 1.0, 2.0}, {55, 1.0, 2.0}, {60, 1.0, 2.0}}, 3, 3, 0, 3},
        {"a slow strum found as a block chord loses its last note", {{48, 1.0, 2.0}, {55, 1.03, 2.0}, {60, 1.06, 2.0}},
         {{48, 1.0, 2.0}, {55, 1.0, 2.0}, {60, 1.0, 2.0}}, 2, 2, 1, 3},
        {"a chord half found: the wrong pitch counts as an onset", {{60, 1.0, 2.0}, {64, 1.0, 2.0}},
         {{60, 1.0, 2.0}, {65, 1.0, 2.0}}, 1, 2, 0, 1},
        {"an overtone over a chord is an octave error", {{60, 1.0, 2.0}, {64, 1.0, 2.0}},
         {{60, 1.0, 2.0}, {64, 1.0, 2.0}, {76, 1.0, 2.0}}, 2, 2, 1, 2},
        {"a second note on a sounding chord note is no octave error", {{60, 1.0, 2.0}, {72, 1.0, 2.0}},
         {{60, 1.0, 2.0}, {72, 1.0, 1.2}, {72, 1.2, 2.0}}, 2, 2, 0, 2},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScoreCounts s = scoreNotes(c.reference, c.estimated);
        // reference and estimated are just the sizes of the two lists.
        EXPECT_EQ(s.reference, c.reference.size());
        EXPECT_EQ(s.estimated, c.estimated.size());
        EXPECT_EQ(s.noteMatches, c.noteMatches);
        EXPECT_EQ(s.onsetMatches, c.onsetMatches);
        EXPECT_EQ(s.octaveErrors, c.octaveErrors);
        EXPECT_EQ(s.onsetErrors.size(), c.errorsMeasured);
    }
}

// A greedy pairing of the first candidates would leave one pair out: the
// maximum matching finds both.
TEST(NoteScore, FindsTheLargestMatching) {
    // The estimate at 1.03 is within 50 ms of both true notes, but the one at 0.96 is within 50 ms
    // only of the note at 1.00. Pairing 1.00 with 1.03 first would strand 0.96; the maximum pairs
    // 1.00 with 0.96 and 1.06 with 1.03.
    const std::vector<Note> reference = {{60, 1.00, 1.1}, {60, 1.06, 1.2}};
    const std::vector<Note> estimated = {{60, 1.03, 1.1}, {60, 0.96, 1.2}};
    const ScoreCounts s = scoreNotes(reference, estimated);
    EXPECT_EQ(s.noteMatches, 2u);
    // Two matches of two true and two estimated notes give 2·2 / (2 + 2) = 1.0.
    EXPECT_DOUBLE_EQ(fMeasure(s.noteMatches, s.reference, s.estimated), 1.0);
}

// A handover from one pitch to another inside one true note splits it; a
// change of pitch where the melody changes note, a gap or a note of the same
// pitch does not.
TEST(NoteScore, CountsTrueNotesSplitByAChangeOfPitch) {
    struct SplitCase {
        const char* what;
        std::vector<Note> reference;
        std::vector<Note> estimated;
        std::size_t split;
    };
    // A split needs a change of pitch inside one true note, with the second note starting within
    // about 30 ms of the first one's end or overlapping it. A 100 ms gap, the same pitch again, or
    // a change at or after the true note's end does not split it, and one true note counts once
    // however often it is split.
    const std::vector<SplitCase> cases = {
        {"wrong guess, then the right note at once", {{60, 1.0, 1.5}}, {{59, 1.0, 1.1}, {60, 1.1, 1.5}}, 1},
        {"right note, then a wrong one at once", {{60, 1.0, 1.5}}, {{60, 1.0, 1.3}, {67, 1.3, 1.5}}, 1},
        {"the second note 30 ms after the first", {{60, 1.0, 1.5}}, {{59, 1.0, 1.1}, {60, 1.13, 1.5}}, 1},
        {"an aligned second note before the first ends", {{60, 1.0, 1.5}}, {{59, 1.0, 1.1}, {60, 1.06, 1.5}}, 1},
        {"split twice, counted once", {{60, 1.0, 1.5}}, {{59, 1.0, 1.1}, {60, 1.1, 1.3}, {61, 1.3, 1.5}}, 1},
        {"a gap between the two", {{60, 1.0, 1.5}}, {{59, 1.0, 1.1}, {60, 1.2, 1.5}}, 0},
        {"the same pitch again", {{60, 1.0, 1.5}}, {{60, 1.0, 1.1}, {60, 1.1, 1.5}}, 0},
        {"a legato line: each note its own", {{60, 1.0, 1.5}, {62, 1.5, 2.0}}, {{60, 1.0, 1.5}, {62, 1.5, 2.0}}, 0},
        {"legato, the change a little late", {{60, 1.0, 1.5}, {62, 1.5, 2.0}}, {{60, 1.0, 1.54}, {62, 1.54, 2.0}}, 0},
        {"the second note after the true note ended", {{60, 1.0, 1.5}}, {{60, 1.0, 1.5}, {62, 1.5, 1.7}}, 0},
        {"nothing found", {{60, 1.0, 1.5}}, {}, 0},
        {"a wrong guess in the melody splits its note, not the chord below",
         {{48, 1.0, 3.0}, {72, 1.0, 1.5}, {74, 1.5, 2.0}},
         {{48, 1.0, 3.0}, {72, 1.0, 1.2}, {71, 1.2, 1.5}, {74, 1.5, 2.0}}, 1},
        {"a chord note handed over to a wrong pitch is split", {{48, 1.0, 3.0}, {64, 1.0, 3.0}},
         {{48, 1.0, 1.8}, {47, 1.8, 3.0}, {64, 1.0, 3.0}}, 1},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scoreNotes(c.reference, c.estimated).splitNotes, c.split);
    }
    // One split out of two true notes gives a share of 0.5, so the share is split notes over
    // reference notes.
    ScoreCounts s = scoreNotes({{60, 1.0, 1.5}, {64, 2.0, 2.5}}, {{59, 1.0, 1.1}, {60, 1.1, 1.5}, {64, 2.0, 2.5}});
    EXPECT_DOUBLE_EQ(splitShare(s), 0.5);
    // Adding two unfound true notes keeps one split but doubles the reference count: 1 / 4 = 0.25.
    s.add(scoreNotes({{62, 3, 4}, {65, 5, 6}}, {}));
    EXPECT_EQ(s.splitNotes, 1u);
    EXPECT_DOUBLE_EQ(splitShare(s), 0.25);
    // Empty counts give 0 rather than dividing by zero.
    EXPECT_DOUBLE_EQ(splitShare(ScoreCounts{}), 0.0);
}

// A true note repeats when a true note of its pitch ended at most 250 ms
// before it; the repeats found are those matched.
TEST(NoteScore, CountsRepeatedNotesAndThoseFound) {
    struct RepeatCase {
        const char* what;
        std::vector<Note> reference;
        std::vector<Note> estimated;
        std::size_t repeats;
        std::size_t found;
    };
    // The cases show 250 ms counting as a repeat and 260 ms not. Another pitch in between does not
    // stop a repeat. A same-pitch note that starts while an earlier one still sounds is no repeat.
    // In the chord case all three notes repeat, but only the re-struck 67 is found.
    const std::vector<RepeatCase> cases = {
        {"struck again without a gap, heard as one note", {{60, 1.0, 1.5}, {60, 1.5, 2.0}}, {{60, 1.0, 2.0}}, 1, 0},
        {"struck again without a gap, both heard", {{60, 1.0, 1.5}, {60, 1.5, 2.0}},
         {{60, 1.0, 1.5}, {60, 1.51, 2.0}}, 1, 1},
        {"after 250 ms", {{60, 1.0, 1.5}, {60, 1.75, 2.0}}, {{60, 1.0, 1.5}, {60, 1.75, 2.0}}, 1, 1},
        {"after 260 ms: a new note", {{60, 1.0, 1.5}, {60, 1.76, 2.0}}, {{60, 1.0, 1.5}}, 0, 0},
        {"another pitch between", {{60, 1.0, 1.4}, {62, 1.4, 1.55}, {60, 1.6, 2.0}}, {}, 1, 0},
        {"three strikes: two repeats", {{67, 1.0, 1.2}, {67, 1.25, 1.45}, {67, 1.5, 2.0}},
         {{67, 1.0, 1.2}, {67, 1.5, 2.0}}, 2, 1},
        {"a chord struck again", {{60, 1.0, 1.9}, {64, 1.0, 1.9}, {67, 1.0, 1.9}, {60, 2.0, 3.0}, {64, 2.0, 3.0},
                                  {67, 2.0, 3.0}},
         {{60, 1.0, 3.0}, {64, 1.0, 3.0}, {67, 1.0, 1.9}, {67, 2.02, 3.0}}, 3, 1},
        {"the same pitch in another voice, still sounding", {{60, 1.0, 3.0}, {60, 2.0, 2.5}}, {}, 0, 0},
        {"a melody without repeats", {{60, 1.0, 1.5}, {62, 1.5, 2.0}, {64, 2.1, 2.5}}, {}, 0, 0},
    };
    // Summing cases through add must give the same repeat totals as adding the expected numbers by
    // hand.
    ScoreCounts total;
    std::size_t repeats = 0, found = 0;
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScoreCounts s = scoreNotes(c.reference, c.estimated);
        EXPECT_EQ(s.repeatNotes, c.repeats);
        EXPECT_EQ(s.repeatMatches, c.found);
        total.add(s);
        repeats += c.repeats;
        found += c.found;
    }
    EXPECT_EQ(total.repeatNotes, repeats);
    EXPECT_EQ(total.repeatMatches, found);
}

TEST(NoteScore, SummaryFigures) {
    // fMeasure(3, 4, 6) = 2·3 / (4 + 6) = 0.6; precision is 3 / 6 and recall 3 / 4, and all-zero
    // counts give 0.
    EXPECT_DOUBLE_EQ(fMeasure(3, 4, 6), 0.6);
    EXPECT_DOUBLE_EQ(precision(3, 6), 0.5);
    EXPECT_DOUBLE_EQ(recall(3, 4), 0.75);
    EXPECT_DOUBLE_EQ(fMeasure(0, 0, 0), 0.0);
    // An odd count takes the middle of the sorted values, here 0.02, and an even count averages
    // the two middle ones, (0.01 + 0.03) / 2.
    EXPECT_DOUBLE_EQ(median({0.03, -0.01, 0.02}), 0.02);
    EXPECT_DOUBLE_EQ(median({0.01, 0.03}), 0.02);
    EXPECT_DOUBLE_EQ(meanAbsolute({-0.02, 0.04}), 0.03);
    // add sums the reference counts and carries over the one measured onset error.
    ScoreCounts a = scoreNotes({{60, 1, 2}}, {{60, 1.01, 2}});
    a.add(scoreNotes({{62, 3, 4}}, {}));
    EXPECT_EQ(a.reference, 2u);
    EXPECT_EQ(a.noteMatches, 1u);
    EXPECT_EQ(a.onsetErrors.size(), 1u);
}

// Times through a tempo change; a zero-velocity note-on ends a note; notes of
// every track count (the converter writes format 1 with the notes in track 2).
TEST(NoteList, ReadsNotesThroughTheTempoMap) {
    TrackBuilder conductor;
    conductor.tempo(0, 500000).tempo(960, 1000000);  // 2 quarters at 0.5 s, then 1 s a quarter
    TrackBuilder notes;
    // At 480 ticks a quarter, the first note runs from tick 480 to 960, that is 0.5 s to 1.0 s.
    // After the change to 1 s a quarter, the note on channel 2 runs from tick 1440 to 1920, 2.0 s
    // to 3.0 s. The first note ends through a zero-velocity note-on, the second through a
    // note-off.
    notes.event(480, {0x90, 60, 100}).event(480, {0x90, 60, 0}).event(480, {0x91, 64, 90}).event(480, {0x81, 64, 0});
    // The file is format 1 with a division of 480 ticks a quarter, holding the conductor and the
    // note track.
    const auto bytes = test::smfFile(1, 480, {conductor.end(), notes.end()});
    const auto read = notesFromSmf(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].pitch, 60);
    EXPECT_DOUBLE_EQ((*read)[0].onset, 0.5);
    EXPECT_DOUBLE_EQ((*read)[0].offset, 1.0);
    EXPECT_EQ((*read)[1].pitch, 64);
    EXPECT_DOUBLE_EQ((*read)[1].onset, 2.0);
    EXPECT_DOUBLE_EQ((*read)[1].offset, 3.0);
    // A bare header tag with nothing after it yields no note list.
    EXPECT_FALSE(notesFromSmf({'M', 'T', 'h', 'd'}));
}

}  // namespace
}  // namespace reviv::eval
