#pragma once
// One connection to the sound server: a threaded main loop and a context.
// Every wait for the server ends after a timeout, so a server that is gone or
// stuck never hangs the caller. The callers run on the window's thread, so
// their waits are short: one user action waits half a second at most, even
// for a server that has stopped answering.
//
// Threads: connect() and the destructor run on the owner's thread without
// the loop lock; waitUntil() and runOperation() with the lock held (Lock),
// never on the loop's own thread.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>

#include "platform/WaveIn.h"

namespace reviv {

class PulseConnection {
public:
    using Clock = std::chrono::steady_clock;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Builds with a sanitizer run several times slower; their waits grow alike.
    static constexpr int WaitScale = 8;
#else
    static constexpr int WaitScale = 1;
#endif
    // Connecting and opening a stream, together.
    static constexpr std::chrono::milliseconds OpenTimeout{300 * WaitScale};
    // Connecting and listing the devices, together.
    static constexpr std::chrono::milliseconds ListTimeout{400 * WaitScale};
    // One operation on an open stream.
    static constexpr std::chrono::milliseconds OperationTimeout{150 * WaitScale};

    // What is left until `deadline`, never below zero.
    static std::chrono::milliseconds left(Clock::time_point deadline) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return rest.count() > 0 ? rest : std::chrono::milliseconds(0);
    }

    PulseConnection() = default;
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;
    ~PulseConnection();

    // Starts the loop and connects to the default server without spawning
    // one.
    WaveInResult connect(const char* clientName, std::chrono::milliseconds timeout);

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }

    class Lock {
    public:
        explicit Lock(const PulseConnection& connection) : loop_(connection.loop_) {
            pa_threaded_mainloop_lock(loop_);
        }
        ~Lock() { pa_threaded_mainloop_unlock(loop_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    // Waits (lock held) until done() holds or the context has failed or the
    // timeout passes; returns done(). Callbacks that change what done() looks
    // at must call wake().
    template <typename Done>
    bool waitUntil(Done done, std::chrono::milliseconds timeout) {
        Timer timer(*this, timeout);
        while (!done()) {
            if (timer.expired || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) break;
            pa_threaded_mainloop_wait(loop_);
        }
        return done();
    }

    // Waits for an operation to finish and releases it; false on timeout or
    // failure to create it.
    // Sends an operation without waiting for it; the server carries it out in order.
    static void sendOperation(pa_operation* operation) {
        if (operation != nullptr) pa_operation_unref(operation);
    }
    bool runOperation(pa_operation* operation, std::chrono::milliseconds timeout = OperationTimeout);

    void wake() const { pa_threaded_mainloop_signal(loop_, 0); }

    // The wave-in result nearest to a server error number.
    static WaveInResult resultFor(int paError);

private:
    // A one-shot timer on the loop that wakes the waiter when it fires.
    struct Timer {
        Timer(PulseConnection& connection, std::chrono::milliseconds timeout);
        ~Timer();
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;
        static void fire(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when,
                         void* self);

        PulseConnection& connection;
        pa_time_event* event = nullptr;
        bool expired = false;
    };

    static void onContextState(pa_context* context, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

}  // namespace reviv
