#pragma once
// "inspect": what a MIDI file holds, as the player reads it.
#include <cstdio>
#include <string>

namespace reviv::cli {

// Prints the header, the tempo map, the length and the merged stream records
// on `out`; on a file the reader refuses, the message on `err` and 1.
int inspectMidiFile(const std::string& path, std::FILE* out, std::FILE* err);

}  // namespace reviv::cli
