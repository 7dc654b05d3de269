#include "audio/WaveFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reviv {

namespace {

// The system's text for an error number (GNU strerror_r: safe on any thread).
std::string errorText(int error) {
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace

WaveFile::~WaveFile() { close(); }

bool WaveFile::open(const std::string& path) {
    close();
    failure_.clear();
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        failure_ = errorText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure_ = S_ISDIR(st.st_mode) ? errorText(EISDIR) : "not a regular file";
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void WaveFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

uint64_t WaveFile::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

int64_t WaveFile::readAt(uint64_t offset, void* dst, size_t n) {
    if (fd_ < 0) return -1;
    auto* out = static_cast<char*>(dst);
    size_t done = 0;
    while (done < n) {
        const uint64_t at = offset + done;
        if (at > static_cast<uint64_t>(INT64_MAX)) break;  // beyond any file: end of data
        const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(at));
        if (got < 0) {
            if (errno == EINTR) continue;
            failure_ = errorText(errno);
            return -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

}  // namespace reviv
