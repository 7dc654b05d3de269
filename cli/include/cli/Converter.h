#pragma once
// The conversion of the command line: the engine started as the window starts
// it, one WAV file converted through the Wave File button's path, the
// recording saved as a MIDI file.
#include <cstdio>

#include "cli/CommandLine.h"

namespace reviv::cli {

enum ExitStatus : int {
    ExitWritten = 0,       // a file was written
    ExitFailed = 1,        // the conversion or the save reported an error
    ExitUsage = 2,         // the command line was wrong
    ExitNothingRecorded = 3,  // no note was recorded: no file
};

int convertFile(const Options& options, std::FILE* err, bool showProgress);

}  // namespace reviv::cli
