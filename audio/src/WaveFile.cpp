#include "audio/WaveFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace reviv {

WaveFile::~WaveFile() { close(); }

bool WaveFile::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

void WaveFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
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
            return -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

}  // namespace reviv
