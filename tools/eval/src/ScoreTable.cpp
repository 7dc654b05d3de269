/*
 * Sums ScoreCounts per family and in total, then prints two fixed-width tables: the scores and the
 * repeated notes. Each table has one row per family in the map's key order, followed by an "all"
 * row for the totals.
 */
#include "eval/ScoreTable.h"

namespace reviv::eval {

// The family's row is created on first use, so a family appears once however many melodies it has.
void ScoreTable::add(const std::string& family, const ScoreCounts& counts) {
    Row& row = rows_[family];
    ++row.melodies;
    row.counts.add(counts);
    ++melodies_;
    total_.add(counts);
}

// The two error columns multiply onsetErrors by 1000, so those values are taken as seconds and
// printed as milliseconds.
void printRow(std::FILE* out, const std::string& name, int melodies, const ScoreCounts& s) {
    std::fprintf(out, "%-10s %4d %5zu %5zu %6.3f %6.3f %6.3f %7.3f %8.1f %8.1f %5zu %6.3f\n", name.c_str(), melodies,
                 s.reference, s.estimated, precision(s.noteMatches, s.estimated), recall(s.noteMatches, s.reference),
                 fMeasure(s.noteMatches, s.reference, s.estimated),
                 fMeasure(s.onsetMatches, s.reference, s.estimated), 1000 * median(s.onsetErrors),
                 1000 * meanAbsolute(s.onsetErrors), s.octaveErrors, splitShare(s));
}

namespace {

void printRepeatRow(std::FILE* out, const std::string& name, int melodies, const ScoreCounts& s) {
    std::fprintf(out, "repeated %-10s %4d %5zu %7zu %5zu ", name.c_str(), melodies, s.reference, s.repeatNotes,
                 s.repeatMatches);
    // With no repeated notes the share is undefined, so a dash keeps the column aligned.
    if (s.repeatNotes == 0) {
        std::fprintf(out, "%6s\n", "-");
    } else {
        std::fprintf(out, "%6.3f\n", recall(s.repeatMatches, s.repeatNotes));
    }
}

}  // namespace

void ScoreTable::printRepeats(std::FILE* out) const {
    // The header widths match the ones printRepeatRow uses, so the columns line up.
    std::fprintf(out, "repeated %-10s %4s %5s %7s %5s %6s\n", "family", "mel", "true", "repeats", "found", "share");
    for (const auto& [name, row] : rows_) printRepeatRow(out, name, row.melodies, row.counts);
    printRepeatRow(out, "all", melodies_, total_);
}

void ScoreTable::print(std::FILE* out) const {
    std::fprintf(out, "%-10s %4s %5s %5s %6s %6s %6s %7s %8s %8s %5s %6s\n", "family", "mel", "true", "found", "P", "R",
                 "F1", "onsetF1", "med(ms)", "|err|ms", "oct", "split");
    for (const auto& [name, row] : rows_) printRow(out, name, row.melodies, row.counts);
    printRow(out, "all", melodies_, total_);
}

}  // namespace reviv::eval
