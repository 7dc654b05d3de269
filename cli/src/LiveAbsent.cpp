// The live mode of the converter-only build: it has no sound devices, so
// both live commands say so and end with their own status.
#include <cstdio>

#include "cli/Converter.h"
#include "cli/LiveMode.h"

namespace reviv::cli {

namespace {

int noLiveMode(std::FILE* err) {
    std::fputs("revivaruvivodi-convert: live is not in this build (the converter alone); "
               "the revivaruvivodi package has it\n",
               err);
    return ExitNoLiveMode;
}

}  // namespace

int runLive(const Options&, std::FILE*, std::FILE* err) { return noLiveMode(err); }

int listLiveEntries(std::FILE*, std::FILE* err) { return noLiveMode(err); }

}  // namespace reviv::cli
