/*
 * Saves a file by writing the new content to a uniquely named temporary file in the same folder,
 * flushing it to disk and renaming it over the target, so the target holds either its old or its
 * new content and never a partial one. A symbolic link as the target is followed, so the file it
 * points to is replaced and the link stays. The temporary file takes the existing file's
 * permission bits, and on any failure before the rename it is deleted and the target is left as it
 * was. Reading loads a whole file and tells an absent file apart from an unreadable one.
 */
#include "settings/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <system_error>

namespace reviv {

namespace {

// A write may take fewer bytes than asked, so the loop advances past what was written until
// nothing is left; an interrupted call is retried, and any other error gives false.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The file a path finally names, following symbolic links.
std::filesystem::path resolvedTarget(const std::filesystem::path& target) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    // If the link cannot be resolved, the path itself is used, and the rename then replaces the
    // link.
    const auto resolved = std::filesystem::weakly_canonical(target, ec);
    return ec ? target : resolved;
}

// Creates an empty temporary file beside `file`; the system applies the
// umask to the 0666 it is created with, as for any new file.
int createTemporary(const std::filesystem::path& file, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = (file.parent_path() / ("." + file.filename().string())).string();
    // For "/a/b.cfg" the names look like "/a/.b.cfg.<pid>.<n>.tmp"; O_EXCL never opens an existing
    // file, and only a name clash leads to another of the 100 attempts.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself has already happened
    ::close(fd);
}

}  // namespace

bool replaceFileAtomically(const std::filesystem::path& target, std::string_view content) {
    const std::filesystem::path file = resolvedTarget(target);
    const std::filesystem::path folder = file.parent_path();
    std::string temp;
    const int fd = createTemporary(file, temp);
    if (fd < 0) return false;

    // An existing file keeps its permission bits.
    struct stat old {};
    // A failed stat means there is no file to copy bits from, which is not an error; masking with
    // 07777 keeps the permission, setuid, setgid and sticky bits.
    bool ok = ::stat(file.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && writeAll(fd, content) && ::fsync(fd) == 0;
    // The descriptor is closed even after a failed write, and a failing close also fails the save.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool readWholeFile(const std::filesystem::path& path, std::string& content, bool& missing) {
    content.clear();
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only "no such file" and "a path component is no folder" count as missing, so the caller
        // can write a fresh file there.
        missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            content.clear();
            return false;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace reviv
