#pragma once
// A full disk for the length of a scope: the largest file this process may
// write is lowered, and SIGXFSZ is ignored so that a write past it fails with
// EFBIG, as a full disk stops a write half-way.
#include <sys/resource.h>

#include <csignal>

namespace reviv::test {

// Lowers the largest file this process may write, as a full disk would stop a
// write half-way; restored when the scope ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace reviv::test
