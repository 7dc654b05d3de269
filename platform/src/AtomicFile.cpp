#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <system_error>

namespace reviv {

namespace {

using Parts = std::initializer_list<std::string_view>;

// Keeps errno through the clean-up after a failure, so that it still tells
// why the save failed.
struct KeepErrno {
    int saved = errno;
    ~KeepErrno() { errno = saved; }
};

// A write or read that moves no byte and sets no errno (a full device, a
// file shorter than it said).
bool movedNothing() {
    errno = EIO;
    return false;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return movedNothing();
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool writeAllAt(int fd, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t n = ::pwrite(fd, data.data(), data.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return movedNothing();
        data.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return true;
}

bool writeParts(int fd, Parts parts) {
    for (const std::string_view part : parts) {
        if (!writeAll(fd, part)) return false;
    }
    return true;
}

off_t totalSize(Parts parts) {
    off_t total = 0;
    for (const std::string_view part : parts) total += static_cast<off_t>(part.size());
    return total;
}

// Reads all `size` bytes of an open file from its start.
bool readAll(int fd, std::string& content, size_t size) {
    content.assign(size, '\0');
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, content.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return movedNothing();  // shorter than it said
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file a path finally names, following symbolic links.
std::filesystem::path resolvedTarget(const std::filesystem::path& target) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    const auto resolved = std::filesystem::weakly_canonical(target, ec);
    return ec ? target : resolved;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Creates an empty temporary file in `folder`; the system applies the umask
// to the 0666 it is created with, as for any new file. The name is short, so
// it fits wherever the target's name fits. errno tells why it failed.
int createTemporary(const std::filesystem::path& folder, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = (folder / (".reviv-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
                          ".tmp"))
                   .string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the new file the old one's owner and group; false when this user may not.
bool takeOwnership(int fd, const struct stat& old) {
    struct stat fresh {};
    if (::fstat(fd, &fresh) != 0) return false;
    if (fresh.st_uid == old.st_uid && fresh.st_gid == old.st_gid) return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself has already happened
    ::close(fd);
}

// Writes a FIFO, a device or a socket as a program writing to it would.
SaveStatus writeIntoSpecialFile(const std::filesystem::path& file, Parts parts) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return SaveStatus::CannotOpen;
    if (!writeParts(fd, parts)) {
        const KeepErrno keep;
        ::close(fd);
        return SaveStatus::WriteFailed;
    }
    return ::close(fd) == 0 ? SaveStatus::Saved : SaveStatus::WriteFailed;
}

// Overwrites a plain file in place. The file first gets room for the new
// content, so that a full disk fails before an old byte is touched; should a
// write fail all the same, the old content is written back.
SaveStatus writeIntoPlainFile(const std::filesystem::path& file, Parts parts) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return SaveStatus::CannotOpen;
    struct stat st {};
    std::string old;
    if (::fstat(fd, &st) != 0 || !readAll(fd, old, static_cast<size_t>(st.st_size))) {
        const KeepErrno keep;
        ::close(fd);
        return SaveStatus::CannotOpen;
    }
    const off_t size = totalSize(parts);
    const off_t oldSize = static_cast<off_t>(old.size());
    if (size > oldSize) {
        if (const int error = ::posix_fallocate(fd, 0, size); error != 0) {
            errno = error;
            const KeepErrno keep;
            ::ftruncate(fd, oldSize);  // the room may have been given in part
            ::close(fd);
            return SaveStatus::WriteFailed;
        }
    }
    bool ok = true;
    off_t at = 0;
    for (const std::string_view part : parts) {
        ok = ok && writeAllAt(fd, part, at);
        at += static_cast<off_t>(part.size());
    }
    ok = ok && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        const KeepErrno keep;
        writeAllAt(fd, old, 0);
        ::ftruncate(fd, oldSize);
        ::fsync(fd);
        ::close(fd);
        return SaveStatus::WriteFailed;
    }
    return ::close(fd) == 0 ? SaveStatus::Saved : SaveStatus::WriteFailed;
}

}  // namespace

SaveStatus saveWholeFile(const std::filesystem::path& target, Parts parts) {
    if (target.empty()) {
        errno = ENOENT;
        return SaveStatus::CannotOpen;
    }
    const std::filesystem::path file = resolvedTarget(target);
    struct stat old {};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return SaveStatus::CannotOpen;  // a name too long, a file as a folder, ...
    if (exists) {
        if (S_ISDIR(old.st_mode)) {
            errno = EISDIR;
            return SaveStatus::CannotOpen;
        }
        if (::access(file.c_str(), W_OK) != 0) return SaveStatus::CannotOpen;
        // A replacement would turn a FIFO or a device into a plain file, or
        // split a hard-linked file from its other names.
        if (!S_ISREG(old.st_mode)) return writeIntoSpecialFile(file, parts);
        if (old.st_nlink > 1) return writeIntoPlainFile(file, parts);
    }

    std::string temp;
    const int fd = createTemporary(folderOf(file), temp);
    if (fd < 0) {
        const bool folderClosed = errno == EACCES || errno == EPERM;
        return exists && folderClosed ? writeIntoPlainFile(file, parts) : SaveStatus::CannotOpen;
    }
    if (exists && !takeOwnership(fd, old)) {
        ::close(fd);
        ::unlink(temp.c_str());
        return writeIntoPlainFile(file, parts);
    }
    const bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && writeParts(fd, parts) && ::fsync(fd) == 0;
    if (!ok) {
        const KeepErrno keep;
        ::close(fd);
    }
    if (!ok || ::close(fd) != 0) {
        const KeepErrno keep;
        ::unlink(temp.c_str());
        return SaveStatus::WriteFailed;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const KeepErrno keep;
        ::unlink(temp.c_str());
        return SaveStatus::CannotOpen;
    }
    syncFolder(folderOf(file));
    return SaveStatus::Saved;
}

bool saveWholeFile(const std::filesystem::path& target, std::string_view content) {
    return saveWholeFile(target, {content}) == SaveStatus::Saved;
}

SaveStatus saveWholeFile(const std::filesystem::path& target, std::initializer_list<std::string_view> parts,
                         std::error_code& reason) {
    errno = 0;
    const SaveStatus status = saveWholeFile(target, parts);
    reason = status == SaveStatus::Saved ? std::error_code{}
                                         : std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    return status;
}

ReadStatus readFileContent(const std::filesystem::path& path, std::string& content, uint64_t maxBytes) {
    content.clear();
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::NotRegular;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            content.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (content.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            content.clear();
            return ReadStatus::TooLarge;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Read;
}

bool readWholeFile(const std::filesystem::path& path, std::string& content, bool& missing) {
    const ReadStatus status = readFileContent(path, content);
    missing = status == ReadStatus::Missing;
    return status == ReadStatus::Read;
}

}  // namespace reviv
