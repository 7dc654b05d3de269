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
#include "session/OutputGuard.h"

namespace reviv::cli {

struct BatchJob {
    std::string input;
    std::string output;
    // Why the job cannot run (an output that may not be written, or that two
    // inputs share; a folder of -r that cannot be read, or a broken link
    // there, with no output); empty when it can.
    std::string refusal;
    // A MIDI file of ours is there already: left as it is, the job done
    // (without --force), so that a batch run again goes on where it stopped.
    bool kept = false;
};

struct BatchPlan {
    std::vector<BatchJob> jobs;
    size_t batchSize = 0;  // the jobs of the whole batch, every shard's together
    std::string error;  // a -r argument that is no folder: a usage error
    // Every input of the whole batch and the settings file: never written.
    KeptFiles keep;
};

// The folders below a -r folder that cannot be read and the broken links
// there are failed jobs of every shard (after the numbered ones), so that
// each run reports them.
BatchPlan planBatch(const Options& options);

// A name -r takes: one of the audio file extensions, in any case.
bool isAudioFileName(const std::string& name);

}  // namespace reviv::cli
