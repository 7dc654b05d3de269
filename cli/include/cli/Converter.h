#pragma once
// The conversion of the command line: the engine started as the window starts
// it, one audio file converted through the Wave File button's path, the
// recording saved as a MIDI file.
#include <atomic>
#include <cstdio>
#include <string>

#include "cli/CommandLine.h"
#include "session/OutputGuard.h"

namespace reviv::cli {

enum ExitStatus : int {
    ExitWritten = 0,       // a file was written
    ExitFailed = 1,        // the conversion or the save reported an error
    ExitUsage = 2,         // the command line was wrong
    ExitNothingRecorded = 3,  // no note was recorded: no file
    ExitNoLiveMode = 4,    // live in the converter-only build, which has no devices
};

// Kept: a batch found the output there and left it (the job was done before).
// Interrupted: a signal stopped it, or came before it started; nothing written.
enum class JobResult { Written, Kept, NothingRecorded, Failed, Interrupted };

// One conversion on a session of its own (no devices, single-threaded apart
// from its worker), with the settings and amplitude scale of `options`.
// Messages go to `err`; `perMille`, when given, follows the progress. With
// `replace` false an output that exists is left alone and the job fails;
// with it, a MIDI file there is replaced, or removed when the input now
// gives no note. The files in `keep` are never written. Any failure, an
// interruption included, writes nothing.
JobResult convertOne(const Options& options, const std::string& input, const std::string& output, std::FILE* err,
                     bool showProgress, bool replace, const KeptFiles& keep,
                     std::atomic<int>* perMille = nullptr);

// The status of a program a signal ended in order: 128 + the signal.
int interruptedStatus();

// The single conversion of the command line: its exit status.
int convertFile(const Options& options, std::FILE* err, bool showProgress);

// Points the settings path at the preset the options name, if any, and checks
// that it is a file to read; false, after the message, when it is not.
bool resolveSettings(Options& options, std::FILE* err);

}  // namespace reviv::cli
