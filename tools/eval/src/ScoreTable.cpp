#include "eval/ScoreTable.h"

namespace reviv::eval {

void ScoreTable::add(const std::string& family, const ScoreCounts& counts) {
    Row& row = rows_[family];
    ++row.melodies;
    row.counts.add(counts);
    ++melodies_;
    total_.add(counts);
}

void printRow(std::FILE* out, const std::string& name, int melodies, const ScoreCounts& s) {
    std::fprintf(out, "%-10s %4d %5zu %5zu %6.3f %6.3f %6.3f %7.3f %8.1f %8.1f %5zu %6.3f\n", name.c_str(), melodies,
                 s.reference, s.estimated, precision(s.noteMatches, s.estimated), recall(s.noteMatches, s.reference),
                 fMeasure(s.noteMatches, s.reference, s.estimated),
                 fMeasure(s.onsetMatches, s.reference, s.estimated), 1000 * median(s.onsetErrors),
                 1000 * meanAbsolute(s.onsetErrors), s.octaveErrors, splitShare(s));
}

void ScoreTable::print(std::FILE* out) const {
    std::fprintf(out, "%-10s %4s %5s %5s %6s %6s %6s %7s %8s %8s %5s %6s\n", "family", "mel", "true", "found", "P", "R",
                 "F1", "onsetF1", "med(ms)", "|err|ms", "oct", "split");
    for (const auto& [name, row] : rows_) printRow(out, name, row.melodies, row.counts);
    printRow(out, "all", melodies_, total_);
}

}  // namespace reviv::eval
