#pragma once
// The settings file a conversion or live run reads, checked once before it
// starts: what reading would pass over silently is printed on standard
// error, one line each with the file, the line and the key.
#include <cstdio>
#include <string>

namespace reviv::cli {

// Prints the file's problems on `err`. False, after the message, when it is
// no file to read at all (missing, a folder, unreadable, far too large).
bool reportSettingsFile(const std::string& path, std::FILE* err);

}  // namespace reviv::cli
