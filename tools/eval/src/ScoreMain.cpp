// reviv_eval_score TRUTH.mid ESTIMATE.mid   scores one transcription
// reviv_eval_score --list LIST              scores every "FAMILY TRUTH ESTIMATE"
//                                           line of LIST and prints the table
// Below the table, the table of repeated notes (its lines start with "repeated").
// A missing or unreadable estimate counts as a transcription without notes.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "eval/NoteList.h"
#include "eval/NoteScore.h"
#include "eval/ScoreTable.h"

namespace {

using namespace reviv::eval;

bool score(const std::string& truthPath, const std::string& estimatePath, ScoreCounts& out) {
    const auto truth = readMidiNotes(truthPath);
    if (!truth) {
        std::fprintf(stderr, "reviv_eval_score: cannot read %s\n", truthPath.c_str());
        return false;
    }
    const auto estimate = readMidiNotes(estimatePath);
    out = scoreNotes(*truth, estimate.value_or(std::vector<Note>{}));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ScoreTable table;
    if (argc == 3 && std::string(argv[1]) == "--list") {
        std::ifstream list(argv[2]);
        if (!list) {
            std::fprintf(stderr, "reviv_eval_score: cannot read %s\n", argv[2]);
            return 2;
        }
        std::string line;
        while (std::getline(list, line)) {
            std::istringstream fields(line);
            std::string family, truth, estimate;
            if (!(fields >> family >> truth >> estimate)) continue;
            ScoreCounts counts;
            if (!score(truth, estimate, counts)) return 1;
            table.add(family, counts);
        }
    } else if (argc == 3) {
        ScoreCounts counts;
        if (!score(argv[1], argv[2], counts)) return 1;
        table.add("file", counts);
    } else {
        std::fprintf(stderr, "usage: reviv_eval_score TRUTH.mid ESTIMATE.mid | --list LIST\n");
        return 2;
    }
    table.print(stdout);
    std::fputc('\n', stdout);
    table.printRepeats(stdout);
    return 0;
}
