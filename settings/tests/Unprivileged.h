#pragma once
// Runs a piece of a test as an ordinary user, so that permission checks apply
// even when the tests run as root: a forked child drops to the user "nobody"
// (when it is root) and exits with the body's result.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace reviv::test {

inline constexpr uid_t NobodyId = 65534;

// The body's result (0..255), or -1 when the child could not drop its
// privileges or died.
inline int runUnprivileged(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)) {
            ::_exit(255);
        }
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

}  // namespace reviv::test
