#pragma once
// Scoring of transcribed notes against the true notes of a melody.
// A transcribed note is right when it has the same pitch as a true note and
// starts within OnsetTolerance of it; each note is matched at most once
// (maximum matching). Onset errors are measured on a separate matching of
// the same pitch within ErrorWindow, so that notes placed late still show
// how late they are.
//
// A true note is split when its transcription hands over from one pitch to
// another inside it: a transcribed note ends and one of another pitch starts
// at most SplitGap later (or before the first one ends, as aligned onsets
// may), both starting within the true note, the second one away from any
// true onset (where the melody itself changes note). That is what a quick
// correction of a wrong first guess leaves. Where other true notes sound at
// the second one's onset (chords, several voices), the handover counts only
// when one of the two has the true note's pitch and the first ends within
// OnsetTolerance of the second's onset: notes of the other voices change
// pitch there as they should.
//
// An octave error is an unmatched transcribed note a whole number of octaves
// off a true note within ErrorWindow, unless a true note of its own pitch
// sounds at its onset (a second note on a sounding chord note is an extra
// note, not an octave error).
//
// A true note repeats when a true note of the same pitch ended at most
// RepeatGap before its onset (a key struck again, a re-tongued note).
#include <cstddef>
#include <vector>

#include "eval/NoteList.h"

namespace reviv::eval {

inline constexpr double OnsetTolerance = 0.050;  // seconds
inline constexpr double ErrorWindow = 0.250;     // seconds
inline constexpr double SplitGap = 0.030;        // seconds
inline constexpr double RepeatGap = 0.250;       // seconds

struct ScoreCounts {
    std::size_t reference = 0;     // true notes
    std::size_t estimated = 0;     // transcribed notes
    std::size_t noteMatches = 0;   // same pitch, onset within tolerance
    std::size_t onsetMatches = 0;  // any pitch, onset within tolerance
    std::size_t octaveErrors = 0;  // unmatched transcribed notes a whole number of octaves off a true note nearby
    std::size_t splitNotes = 0;    // true notes split by a change of pitch inside them
    std::size_t repeatNotes = 0;   // true notes repeating the pitch of one that just ended
    std::size_t repeatMatches = 0; // those of them matched
    std::vector<double> onsetErrors;  // transcribed minus true onset, seconds, same pitch within ErrorWindow

    void add(const ScoreCounts& other);
};

ScoreCounts scoreNotes(const std::vector<Note>& reference, const std::vector<Note>& estimated);

// F-measure of matches among `reference` true and `estimated` transcribed notes; 0 without notes.
double precision(std::size_t matches, std::size_t estimated);
double recall(std::size_t matches, std::size_t reference);
double fMeasure(std::size_t matches, std::size_t reference, std::size_t estimated);
// Share of the true notes that were split; 0 without true notes.
double splitShare(const ScoreCounts& s);
// Whether each true note repeats the pitch of a true note that ended at most
// RepeatGap before its onset.
std::vector<bool> repeatedNotes(const std::vector<Note>& reference);
// Median and mean absolute value, in seconds; 0 for an empty list.
double median(std::vector<double> values);
double meanAbsolute(const std::vector<double>& values);

}  // namespace reviv::eval
