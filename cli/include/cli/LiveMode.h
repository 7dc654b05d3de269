#pragma once
// revivaruvivodi-convert live: the program's session on the real devices
// without a window. It hears the chosen input until SIGINT or SIGTERM, sends
// the notes to the chosen MIDI output, prints them, and saves the take when
// asked to; `live --list` prints the entries the two options take.
#include <cstdio>

#include "cli/CommandLine.h"

namespace reviv::cli {

// Exit status: 0 ended cleanly (the take saved, with --record), 1 a device
// or the save failed, 2 an entry or settings file that does not exist, 3
// nothing was recorded (with --record). The converter-only build has no
// live mode: both say so in one line and end with 4.
int runLive(const Options& options, std::FILE* out, std::FILE* err);
int listLiveEntries(std::FILE* out, std::FILE* err);

}  // namespace reviv::cli
