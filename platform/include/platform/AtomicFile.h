#pragma once
// Saving a whole file so that nothing is lost, and reading one back.
//
// What a save does:
// - A plain file, or a new one, is replaced atomically: the bytes go to a
//   temporary file in the same folder (a short name, so that any valid target
//   name works), are flushed to the disk, and the temporary file is renamed
//   over the target. Readers and a crash see the old content or the new, never
//   a part. The new file gets the old one's owner, group and permission bits.
// - Where a replacement would change what the target is, the bytes are written
//   into the target itself: a FIFO, a device, a file with more than one hard
//   link, a file whose owner the saving user cannot give to a new file, or a
//   file in a folder where no new file may be created. A plain file written in
//   place first gets room for its new content, and gets its old content back
//   if a write still fails.
// - A symbolic link is followed: the file it names is saved and the link stays.
// - An existing target that the user may not write is refused, as is a folder.
// - On any failure the previous file is intact and no temporary file is left.
// - A new file gets 0666 less the process's umask.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace reviv {

enum class SaveStatus {
    Saved,
    CannotOpen,   // the target cannot be written: missing folder, folder, no permission, bad name
    WriteFailed,  // not every byte reached the disk: full disk, file-size limit, input/output error
};

// Saves the parts, one after the other, as the whole content of `target`.
SaveStatus saveWholeFile(const std::filesystem::path& target, std::initializer_list<std::string_view> parts);
// The same, with the system's reason for a failure in `reason` (cleared when saved).
SaveStatus saveWholeFile(const std::filesystem::path& target, std::initializer_list<std::string_view> parts,
                         std::error_code& reason);
// The same for one part; true when saved.
bool saveWholeFile(const std::filesystem::path& target, std::string_view content);

enum class ReadStatus {
    Read,
    Missing,     // no such file (or a missing folder on the way)
    NotRegular,  // a folder, FIFO, device or socket: nothing is read from it
    Failed,      // the file exists but cannot be read
    TooLarge,    // the file holds more than the caller takes: nothing is read
};

// The whole content of a regular file of at most `maxBytes`; `content` is
// empty unless Read.
ReadStatus readFileContent(const std::filesystem::path& path, std::string& content,
                           uint64_t maxBytes = UINT64_MAX);

// The same as a yes or no; `missing` tells apart a file that does not exist.
bool readWholeFile(const std::filesystem::path& path, std::string& content, bool& missing);

}  // namespace reviv
