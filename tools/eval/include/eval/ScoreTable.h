#pragma once
// The evaluation table: scores summed per family (counts pooled over its
// melodies) and over the whole set, printed one line per family.
#include <cstdio>
#include <map>
#include <string>

#include "eval/NoteScore.h"

namespace reviv::eval {

class ScoreTable {
public:
    void add(const std::string& family, const ScoreCounts& counts);
    // Header, one line per family in name order, then "all".
    void print(std::FILE* out) const;
    // The repeated true notes (see RepeatGap) and how many were found: a
    // header and one line per family, then "all", every line starting with
    // "repeated" so that it is told from the lines of the main table.
    void printRepeats(std::FILE* out) const;
    const ScoreCounts& total() const { return total_; }

private:
    struct Row {
        int melodies = 0;
        ScoreCounts counts;
    };
    std::map<std::string, Row> rows_;
    ScoreCounts total_;
    int melodies_ = 0;
};

void printRow(std::FILE* out, const std::string& name, int melodies, const ScoreCounts& s);

}  // namespace reviv::eval
