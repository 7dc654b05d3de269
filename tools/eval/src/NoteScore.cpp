/*
 * Scores a transcription against the true notes. Maximum bipartite matchings pair the notes whose
 * pitch and onset fit: same pitch within OnsetTolerance for note matches, any pitch for onset
 * matches, and same pitch within ErrorWindow for the signed onset errors. Further passes count
 * octave errors among the unmatched transcribed notes, true notes split between two transcribed
 * pitches, and repeated true notes that were found. ScoreCounts::add pools these counts over
 * pieces, and the ratio and average helpers turn them into figures.
 */
#include "eval/NoteScore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace reviv::eval {
namespace {

// Maximum bipartite matching (augmenting paths) between the true notes and
// the transcribed notes that `fits`. Gives, per transcribed note, the index
// of its true note or -1.
std::vector<int> maximumMatching(const std::vector<Note>& reference, const std::vector<Note>& estimated,
                                 const std::function<bool(const Note&, const Note&)>& fits) {
    // For each true note, the indices of the transcribed notes it could pair with.
    std::vector<std::vector<int>> candidates(reference.size());
    for (std::size_t r = 0; r < reference.size(); ++r) {
        for (std::size_t e = 0; e < estimated.size(); ++e) {
            if (fits(reference[r], estimated[e])) candidates[r].push_back(static_cast<int>(e));
        }
        // Closest first, so that among equal-sized matchings the nearer pairs win.
        std::sort(candidates[r].begin(), candidates[r].end(), [&](int a, int b) {
            return std::fabs(estimated[a].onset - reference[r].onset) <
                   std::fabs(estimated[b].onset - reference[r].onset);
        });
    }
    // The transcribed note each true note holds, or -1 while it is free. seen keeps one search
    // from visiting a transcribed note twice, and augment either takes a free candidate or moves
    // that candidate's current owner to another of its own candidates.
    std::vector<int> ownerOf(estimated.size(), -1);
    std::vector<char> seen;
    std::function<bool(int)> augment = [&](int r) {
        for (int e : candidates[r]) {
            if (seen[e]) continue;
            seen[e] = 1;
            if (ownerOf[e] < 0 || augment(ownerOf[e])) {
                ownerOf[e] = r;
                return true;
            }
        }
        return false;
    };
    // True notes search in input order, and seen is cleared before each search. The recursion can
    // go as deep as the number of true notes.
    for (std::size_t r = 0; r < reference.size(); ++r) {
        seen.assign(estimated.size(), 0);
        augment(static_cast<int>(r));
    }
    return ownerOf;
}

std::size_t countMatched(const std::vector<int>& ownerOf) {
    return static_cast<std::size_t>(std::count_if(ownerOf.begin(), ownerOf.end(), [](int r) { return r >= 0; }));
}

// True notes with a handover from one transcribed pitch to another inside
// them (see SplitGap).
std::size_t countSplitNotes(const std::vector<Note>& reference, const std::vector<Note>& estimated) {
    const auto startsInside = [](const Note& r, const Note& e) {
        // A transcribed note counts as inside a true note from OnsetTolerance before the true
        // onset up to, but not including, its offset.
        return e.onset >= r.onset - OnsetTolerance - 1e-9 && e.onset < r.offset;
    };
    const auto nearTrueOnset = [&](const Note& e) {
        return std::any_of(reference.begin(), reference.end(),
                           [&](const Note& r) { return std::fabs(e.onset - r.onset) <= OnsetTolerance + 1e-9; });
    };
    const auto othersSound = [&](const Note& r, double t) {
        return std::any_of(reference.begin(), reference.end(),
                           [&](const Note& o) { return &o != &r && o.onset <= t && t < o.offset; });
    };
    std::size_t split = 0;
    for (const Note& r : reference) {
        bool found = false;
        for (const Note& first : estimated) {
            if (found || !startsInside(r, first)) continue;
            for (const Note& second : estimated) {
                if (second.pitch == first.pitch || second.onset <= first.onset || !startsInside(r, second)) continue;
                // The second note must start no later than SplitGap after the first one ends, and
                // not near any true onset, where it would be a real new note.
                if (second.onset > first.offset + SplitGap + 1e-9 || nearTrueOnset(second)) continue;
                // Among other voices: a handover of this note's own pitch, the one ending where the other starts.
                if (othersSound(r, second.onset) &&
                    ((first.pitch != r.pitch && second.pitch != r.pitch) ||
                     first.offset > second.onset + OnsetTolerance + 1e-9))
                    continue;
                found = true;
                break;
            }
        }
        if (found) ++split;
    }
    return split;
}

}  // namespace

void ScoreCounts::add(const ScoreCounts& other) {
    reference += other.reference;
    estimated += other.estimated;
    noteMatches += other.noteMatches;
    onsetMatches += other.onsetMatches;
    octaveErrors += other.octaveErrors;
    splitNotes += other.splitNotes;
    repeatNotes += other.repeatNotes;
    repeatMatches += other.repeatMatches;
    onsetErrors.insert(onsetErrors.end(), other.onsetErrors.begin(), other.onsetErrors.end());
}

ScoreCounts scoreNotes(const std::vector<Note>& reference, const std::vector<Note>& estimated) {
    ScoreCounts s;
    s.reference = reference.size();
    s.estimated = estimated.size();
    // The 1e-9 keeps a gap that lands exactly on the window inside it despite rounding.
    const auto near = [](const Note& r, const Note& e, double window) {
        return std::fabs(e.onset - r.onset) <= window + 1e-9;
    };

    const std::vector<int> notes = maximumMatching(reference, estimated, [&](const Note& r, const Note& e) {
        return r.pitch == e.pitch && near(r, e, OnsetTolerance);
    });
    s.noteMatches = countMatched(notes);
    // This matching ignores pitch, so it measures onsets alone.
    s.onsetMatches = countMatched(
        maximumMatching(reference, estimated, [&](const Note& r, const Note& e) { return near(r, e, OnsetTolerance); }));

    const std::vector<int> wide = maximumMatching(reference, estimated, [&](const Note& r, const Note& e) {
        return r.pitch == e.pitch && near(r, e, ErrorWindow);
    });
    // The errors are signed, transcribed minus true: a note at 1.030 s against a true one at 1.000
    // s adds +0.030.
    for (std::size_t e = 0; e < estimated.size(); ++e) {
        if (wide[e] >= 0) s.onsetErrors.push_back(estimated[e].onset - reference[wide[e]].onset);
    }

    for (std::size_t e = 0; e < estimated.size(); ++e) {
        // Only transcribed notes without a note match are checked. One whose own pitch is sounding
        // in the truth at its onset is skipped, and each note adds at most one octave error.
        if (notes[e] >= 0) continue;
        const bool ownPitchSounds = std::any_of(reference.begin(), reference.end(), [&](const Note& r) {
            return r.pitch == estimated[e].pitch && r.onset - OnsetTolerance - 1e-9 <= estimated[e].onset &&
                   estimated[e].onset < r.offset;
        });
        if (ownPitchSounds) continue;
        for (const Note& r : reference) {
            const int apart = std::abs(estimated[e].pitch - r.pitch);
            if (apart != 0 && apart % 12 == 0 && near(r, estimated[e], ErrorWindow)) {
                ++s.octaveErrors;
                break;
            }
        }
    }
    s.splitNotes = countSplitNotes(reference, estimated);

    // A repeated note is found when the note matching holds it.
    const std::vector<bool> repeats = repeatedNotes(reference);
    std::vector<char> matched(reference.size(), 0);
    for (int r : notes) {
        if (r >= 0) matched[static_cast<std::size_t>(r)] = 1;
    }
    for (std::size_t r = 0; r < reference.size(); ++r) {
        if (!repeats[r]) continue;
        ++s.repeatNotes;
        if (matched[r]) ++s.repeatMatches;
    }
    return s;
}

double precision(std::size_t matches, std::size_t estimated) {
    // Zero rather than a division by zero when nothing was transcribed.
    return estimated == 0 ? 0.0 : static_cast<double>(matches) / static_cast<double>(estimated);
}

double recall(std::size_t matches, std::size_t reference) {
    return reference == 0 ? 0.0 : static_cast<double>(matches) / static_cast<double>(reference);
}

double fMeasure(std::size_t matches, std::size_t reference, std::size_t estimated) {
    const std::size_t total = reference + estimated;
    // This equals the harmonic mean of precision and recall. For example, 8 matches with 10 true
    // and 8 transcribed notes give 16 / 18 = 0.889.
    return total == 0 ? 0.0 : 2.0 * static_cast<double>(matches) / static_cast<double>(total);
}

double splitShare(const ScoreCounts& s) {
    return s.reference == 0 ? 0.0 : static_cast<double>(s.splitNotes) / static_cast<double>(s.reference);
}

std::vector<bool> repeatedNotes(const std::vector<Note>& reference) {
    std::vector<bool> repeats(reference.size(), false);
    for (std::size_t r = 0; r < reference.size(); ++r) {
        for (std::size_t q = 0; q < reference.size() && !repeats[r]; ++q) {
            // The true note r repeats q when q has the same pitch, starts earlier, and ends at r's
            // onset or at most RepeatGap before it. A q ending at 1.00 s makes an r starting at
            // 1.02 s a repeat, while an overlapping q (negative gap) does not.
            const double gap = reference[r].onset - reference[q].offset;
            repeats[r] = q != r && reference[q].pitch == reference[r].pitch && reference[q].onset < reference[r].onset &&
                         gap >= -1e-9 && gap <= RepeatGap + 1e-9;
        }
    }
    return repeats;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the middle two, so {1, 2, 3, 4} gives 2.5. The vector is taken by
    // value, so the caller's order is untouched.
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double meanAbsolute(const std::vector<double>& values) {
    if (values.empty()) return 0;
    double sum = 0;
    // The absolute values keep early and late errors from cancelling out.
    for (double v : values) sum += std::fabs(v);
    return sum / static_cast<double>(values.size());
}

}  // namespace reviv::eval
