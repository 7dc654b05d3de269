#pragma once
// Many conversions at once: every job of a batch plan on its own session,
// as many at a time as there are cores (each conversion single-threaded and
// the same as alone), one progress bar for the batch on a terminal and a
// summary at the end.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/BatchPlan.h"
#include "cli/CommandLine.h"
#include "cli/Converter.h"

namespace reviv::cli {

struct BatchOutcome {
    std::string input;
    std::string output;
    JobResult result = JobResult::Failed;
    std::string messages;  // what the conversion said, line by line
};

// Runs the jobs with `jobs` conversions at once; the outcomes in the plan's order.
std::vector<BatchOutcome> runBatch(const Options& options, const std::vector<BatchJob>& plan, const KeptFiles& keep,
                                   int jobs, std::FILE* progressOut, bool showProgress);

// "8 files: 5 converted, 1 nothing recorded, 2 failed", then each file that
// recorded nothing and each failure with its messages.
void printSummary(const std::vector<BatchOutcome>& outcomes, std::FILE* out);

// 0 when every file was written, 1 when any failed, 3 when none recorded
// anything; 128 + the signal after an interruption.
int batchExitStatus(const std::vector<BatchOutcome>& outcomes);

// The whole batch command: plan, conversions, summary; the exit status.
int convertBatch(const Options& options, std::FILE* err, bool showProgress);

}  // namespace reviv::cli
