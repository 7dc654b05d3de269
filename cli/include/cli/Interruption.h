#pragma once
// SIGINT, SIGTERM and SIGHUP during a conversion or a batch: instead of
// ending the process where it stands (a temporary file left, no summary),
// the running conversions are aborted and saved nothing, no further file
// starts, a save under way completes, and the program ends in order with
// the status 128 + the signal.
#include <functional>

namespace reviv::cli {

class Interruption {
public:
    // Blocks the three signals in the calling thread (every thread started
    // later inherits that) and starts the thread that takes them. Call once,
    // before any other thread starts.
    static void install();

    // The signal taken, or 0.
    static int signal();
    static bool interrupted() { return signal() != 0; }

    // `abort` runs once a signal comes (on the signal thread), or at once if
    // one came already, until the returned registration is dropped.
    class Registration {
    public:
        explicit Registration(std::function<void()> abort);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        int id_;
    };
};

}  // namespace reviv::cli
