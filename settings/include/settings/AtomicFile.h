#pragma once
// Replacing a whole file so that readers and a crash see either the old
// content or the new, never a part: the text goes to a temporary file in the
// same folder, is flushed to the disk, and is renamed over the target.
#include <filesystem>
#include <string_view>

namespace reviv {

// Returns false when the file could not be replaced; the old file is then
// untouched and no temporary file is left behind. A symbolic link is followed,
// so the file it names is replaced and the link stays. An existing file keeps
// its permission bits; a new one gets 0666 less the process's umask.
bool replaceFileAtomically(const std::filesystem::path& target, std::string_view content);

// The whole content of a file. Returns false when the file cannot be read;
// `missing` tells apart a file that does not exist.
bool readWholeFile(const std::filesystem::path& path, std::string& content, bool& missing);

}  // namespace reviv
