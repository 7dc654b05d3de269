#pragma once
// "inspect": what a MIDI file holds, as the player reads it.
#include <cstdio>
#include <string>

namespace reviv::cli {

// Prints the header, the tempo map, the length and the merged stream records
// on `out`; 0 when all of it was written. On a file the reader refuses, or
// a listing that cannot be written, the message on `err` and 1.
int inspectMidiFile(const std::string& path, std::FILE* out, std::FILE* err);

}  // namespace reviv::cli
