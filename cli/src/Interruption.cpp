/*
 * Turns SIGINT, SIGTERM and SIGHUP into a recorded signal number and a call of every registered
 * abort. install blocks these signals in the calling thread, so threads started later inherit the
 * block, and a detached thread takes them with sigwait. Registration adds an abort for its own
 * lifetime, under the same mutex the signal thread holds while it runs them.
 */
#include "cli/Interruption.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace reviv::cli {

namespace {

std::atomic<int> taken{0};
std::mutex mutex;
std::map<int, std::function<void()>>& aborts() {
    static std::map<int, std::function<void()>> registered;
    return registered;
}
int nextId = 0;

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void Interruption::install() {
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Lives as long as the process; it holds nothing that needs an ending.
    std::thread([set] {
        for (;;) {
            int number = 0;
            if (sigwait(&set, &number) != 0) continue;
            int expected = 0;
            // Only the first signal number is kept, but later signals still run every abort again.
            taken.compare_exchange_strong(expected, number);
            std::lock_guard lock(mutex);
            for (auto& [id, abort] : aborts()) abort();
        }
    }).detach();
}

int Interruption::signal() { return taken.load(); }

Interruption::Registration::Registration(std::function<void()> abort) {
    std::lock_guard lock(mutex);
    id_ = nextId++;
    // If a signal was already taken, the abort runs at once, so a late registration does not miss
    // it.
    if (taken.load() != 0) abort();
    aborts().emplace(id_, std::move(abort));
}

Interruption::Registration::~Registration() {
    std::lock_guard lock(mutex);
    aborts().erase(id_);
}

}  // namespace reviv::cli
