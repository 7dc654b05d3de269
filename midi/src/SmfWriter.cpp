#include "midi/SmfWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace reviv {
namespace {

constexpr const char* CantOpen = "Can't open file for saving: ";
constexpr const char* SaveFailed = "Attempt to save record failed.";

void putLe32(uint8_t* p, uint32_t v) noexcept {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Writes every byte, resuming after interruptions and short writes.
bool writeAll(int fd, const uint8_t* bytes, size_t count) noexcept {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Creates a new, empty file beside the target that no one else uses; -1 on failure.
int createSibling(const std::filesystem::path& target, std::string& createdPath) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1)) + ".tmp";
        createdPath = (dir / name).string();
        const int fd = ::open(createdPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void syncFolder(const std::filesystem::path& target) noexcept {
    std::error_code ec;
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the file itself is already on disk
    ::close(fd);
}

SaveResult failure(std::string message) { return SaveResult{false, std::move(message)}; }

}  // namespace

const char* SmfWriter::checkDocument(const MidiDocument& document) noexcept {
    if (document.state() == DocumentState::Closed) return "No data for saving.";
    if (document.image() == nullptr) return "Invalid data for saving.";
    return nullptr;
}

bool SmfWriter::isRiffName(std::string_view path) noexcept {
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot + 1);
    if (ext.size() != 3) return false;
    const char upper[3] = {'R', 'M', 'I'};
    for (size_t k = 0; k < 3; ++k) {
        char c = ext[k];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[k]) return false;
    }
    return true;
}

SaveResult SmfWriter::save(const MidiDocument& document, const std::string& path) {
    if (const char* problem = checkDocument(document)) return failure(problem);
    const uint8_t* image = document.image();
    const uint32_t size = document.imageSize();
    const bool riff = isRiffName(path);
    if (path.empty()) return failure(CantOpen + path);

    // Save through a link into the file it names, as writing into it would.
    std::filesystem::path target(path);
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        const std::filesystem::path resolved = std::filesystem::canonical(target, ec);
        if (!ec) target = resolved;
    }

    // Refuse what opening the target for writing would refuse; keep an
    // existing file's permissions for its replacement.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && (S_ISDIR(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        return failure(CantOpen + path);
    }

    std::string temporary;
    const int fd = createSibling(target, temporary);
    if (fd < 0) return failure(CantOpen + path);
    if (exists) ::fchmod(fd, existing.st_mode & 07777);

    bool written = true;
    if (riff) {
        if (size > UINT32_MAX - 12) {
            written = false;
        } else {
            uint8_t header[20];
            std::memcpy(header, "RIFF", 4);
            putLe32(header + 4, size + 12);
            std::memcpy(header + 8, "RMIDdata", 8);
            putLe32(header + 16, size);
            written = writeAll(fd, header, sizeof header);
        }
    }
    written = written && writeAll(fd, image, size) && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return failure(SaveFailed);
    }
    syncFolder(target);
    return SaveResult{true, {}};
}

}  // namespace reviv
