#pragma once
// Which files a batch converts and where each MIDI file goes: the inputs in
// the order given, then each -r folder's audio files (found by their
// extension, in name order), each output named after its input in the
// output folder, sub-folders of a -r folder kept. A shard takes every N-th
// job of that whole plan, so that N machines share the batch out between
// them, each with the same names.
#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace reviv::cli {

struct BatchJob {
    std::string input;
    std::string output;
    // Why the job cannot run (an output that exists, or that two inputs
    // share); empty when it can.
    std::string refusal;
    // A shard's output that exists already: left as it is, the job done.
    bool kept = false;
};

struct BatchPlan {
    std::vector<BatchJob> jobs;
    size_t batchSize = 0;  // the jobs of the whole batch, every shard's together
    std::string error;  // a folder that cannot be read: a usage error
};

BatchPlan planBatch(const Options& options);

// A name -r takes: one of the audio file extensions, in any case.
bool isAudioFileName(const std::string& name);

}  // namespace reviv::cli
