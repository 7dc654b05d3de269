// revivaruvivodi-convert: converts audio files into MIDI files with the
// analysis of Revivaruvivodi Converter, or shows what a MIDI file holds.
#include <csignal>
#include <cstdio>
#include <span>
#include <unistd.h>

#include "audio/DecoderMessages.h"
#include "cli/BatchConverter.h"
#include "cli/CommandLine.h"
#include "cli/Converter.h"
#include "cli/LiveMode.h"
#include "cli/Interruption.h"
#include "cli/MidiFileListing.h"
#include "session/PrintableText.h"

int main(int argc, char** argv) {
    using namespace reviv::cli;
    using reviv::printable;
    // What the decoding libraries write to standard error comes back to the
    // conversion of its file, to be passed on under the file's name.
    reviv::DecoderMessages::captureStandardError();
    // Past a file-size limit a write then fails with EFBIG and the save reports
    // it and removes its temporary file, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // A sound or MIDI server that goes away must not end the program: its
    // client libraries write to sockets the server has closed.
    std::signal(SIGPIPE, SIG_IGN);
    const std::span<const char* const> args(const_cast<const char* const*>(argv) + 1,
                                            static_cast<size_t>(argc > 0 ? argc - 1 : 0));
    if (args.empty()) {  // started bare: say how to use it
        std::fputs(usageText(), stderr);
        return ExitUsage;
    }
    const ParseResult parsed = parseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "revivaruvivodi-convert: %s\nTry 'revivaruvivodi-convert --help' for more.\n",
                     printable(parsed.error).c_str());
        return ExitUsage;
    }
    const Options& options = *parsed.options;
    switch (options.command) {
        case Command::Help:
            std::fputs(usageText(), stdout);
            return 0;
        case Command::Version:
            std::printf("revivaruvivodi-convert %s\n", REVIV_VERSION);
            return 0;
        case Command::Inspect:
            return inspectMidiFile(options.input, stdout, stderr);
        case Command::Batch:
            Interruption::install();
            return convertBatch(options, stderr, isatty(STDERR_FILENO) != 0);
        case Command::Live:
            return runLive(options, stdout, stderr);
        case Command::LiveList:
            return listLiveEntries(stdout, stderr);
        case Command::Convert:
            break;
    }
    Interruption::install();
    return convertFile(options, stderr, isatty(STDERR_FILENO) != 0);
}
