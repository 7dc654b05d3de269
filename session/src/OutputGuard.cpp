/*
 * Judges a path before a MIDI file is written there and explains why a save may fail. checkOutput
 * refuses a dangling link, a folder, any file in KeptFiles, and an existing regular file that
 * starts with neither a Standard MIDI header nor a RIFF RMID header. A MIDI file that does not
 * parse is BrokenMidi rather than refused. KeptFiles matches by device and inode, so other names
 * or links to the same file match too. cannotSave probes the folder with a temporary file, and
 * saveFailureReason turns stat and access results into a message.
 */
#include "session/OutputGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "session/PrintableText.h"
#include "playback/SmfReader.h"

namespace reviv {

namespace fs = std::filesystem;

namespace {

// The first bytes of a regular file; false when it cannot be read.
bool readStart(const std::string& path, char* bytes, size_t want, size_t& got) {
    // O_NONBLOCK keeps the open from waiting, O_NOCTTY keeps a terminal from becoming the
    // controlling one, and O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    got = 0;
    // The loop reads until `want` bytes arrive or the file ends, and retries an interrupted read.
    // A 6-byte file leaves got at 6, enough for the MThd test but not for RMID; a read error ends
    // the loop with what was read so far.
    while (got < want) {
        const ssize_t n = ::read(fd, bytes + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}

}  // namespace

KeptFiles::KeptFiles(const std::vector<KeptFile>& files) {
    for (const KeptFile& file : files) add(file);
}

void KeptFiles::add(const KeptFile& file) {
    // An empty or unstat-able path is skipped. stat follows links, so the key is the file itself.
    // emplace keeps the first description when two paths name one file.
    struct stat st {};
    if (file.path.empty() || ::stat(file.path.c_str(), &st) != 0) return;
    files_.emplace(std::make_pair(st.st_dev, st.st_ino), file.what);
}

const std::string* KeptFiles::find(dev_t dev, ino_t ino) const {
    const auto it = files_.find({dev, ino});
    return it == files_.end() ? nullptr : &it->second;
}

OutputCheck checkOutput(const std::string& output, const KeptFiles& keep) {
    const auto refused = [](std::string reason) { return OutputCheck{OutputState::Refused, std::move(reason)}; };
    struct stat link {};
    // A path that does not exist gives a default-constructed OutputCheck.
    if (::lstat(output.c_str(), &link) != 0) return {};
    struct stat target {};
    // lstat found the name but stat cannot reach its target, so this is a link pointing nowhere.
    if (::stat(output.c_str(), &target) != 0)
        return refused("is a symbolic link to nothing; the MIDI file would be made where it points");
    if (S_ISDIR(target.st_mode)) return refused("is a folder");
    if (const std::string* what = keep.find(target.st_dev, target.st_ino))
        return refused("is " + *what + "; the MIDI file would replace it");
    // A device, fifo or socket is marked Special and given no reason.
    if (!S_ISREG(target.st_mode)) return {OutputState::Special, {}};
    // An empty file holds nothing to lose and counts as replaceable.
    if (target.st_size == 0) return {OutputState::MidiFile, {}};
    char start[12] = {};
    size_t got = 0;
    // errno here is still the one left by the failing open in readStart.
    if (!readStart(output, start, sizeof start, got))
        return refused("exists and cannot be read (" + std::string(std::strerror(errno)) +
                       "); only a MIDI file is replaced");
    const bool smf = got >= 4 && std::memcmp(start, "MThd", 4) == 0;
    // An RMID file has "RIFF", a 4-byte size, then "RMID" at offset 8, hence the 12 bytes.
    const bool rmi = got >= 12 && std::memcmp(start, "RIFF", 4) == 0 && std::memcmp(start + 8, "RMID", 4) == 0;
    if (!smf && !rmi)
        return refused(std::string(S_ISLNK(link.st_mode) ? "is a link to a file that" : "exists and") +
                       " is not a MIDI file; the MIDI file would replace it");
    std::unique_ptr<SmfReader> reader;
    // The file looked like MIDI by its first bytes; a full parse that fails marks it BrokenMidi.
    if (SmfReader::openFile(output, reader) != SmfResult::ReadOk) return {OutputState::BrokenMidi, {}};
    return {OutputState::MidiFile, {}};
}

std::string refusalMessage(const std::string& output, const OutputCheck& check) {
    return "the output " + printable(output) + " " + check.reason;
}

std::string cannotSave(const std::string& output) {
    struct stat st {};
    // A path that exists and is neither a regular file nor a folder gives no reason here;
    // checkOutput judges such paths.
    if (::stat(output.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return {};
    fs::path folder = fs::path(output).parent_path();
    if (folder.empty()) folder = ".";
    // A file made and removed where the save makes its own.
    std::string probe = (folder / ".reviv-probe-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    // saveFailureReason's more specific text wins; only when it finds nothing is errno's text
    // used.
    if (fd < 0) {
        const std::string reason = saveFailureReason(output);
        return reason.empty() ? std::string(std::strerror(errno)) : reason;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    // A take is a few kilobytes: a folder with less room than this is full.
    constexpr unsigned long long Room = 64 * 1024;
    struct statvfs fsInfo {};
    // Free room is f_bavail blocks times f_frsize bytes. Example: 15 blocks of 4096 bytes give
    // 61440, which is under 65536, so ENOSPC's text is returned.
    if (::statvfs(folder.c_str(), &fsInfo) == 0 &&
        static_cast<unsigned long long>(fsInfo.f_bavail) * fsInfo.f_frsize < Room)
        return std::strerror(ENOSPC);
    return {};
}

// Checks in order: the folder exists and is a folder, then the target is writable if it exists, or
// the folder is writable if it does not, then there is room. It returns the first problem, or
// empty.
std::string saveFailureReason(const std::string& output) {
    const fs::path target(output);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return "the folder " + printable(folder.string()) + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return printable(folder.string()) + " is not a folder";
    if (::stat(output.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return printable(output) + " is a folder";
        if (::access(output.c_str(), W_OK) != 0) return printable(output) + ": " + std::strerror(errno);
    } else if (::access(folder.c_str(), W_OK) != 0) {
        return "the folder " + printable(folder.string()) + ": " + std::strerror(errno);
    }
    struct statvfs fsInfo {};
    // Here only a folder with no free block at all counts as full, unlike cannotSave's 64 KiB
    // floor.
    if (::statvfs(folder.c_str(), &fsInfo) == 0 && fsInfo.f_bavail == 0) return std::strerror(ENOSPC);
    return {};
}

}  // namespace reviv
