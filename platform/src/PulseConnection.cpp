/*
 * Keeps one threaded PulseAudio main loop and context and lets the owner's thread wait on the
 * server for a bounded time. connect() creates both, starts the loop thread and waits for the
 * ready state. waitUntil() sleeps on the loop and is woken by the context's state callback, an
 * operation's state callback or a one-shot Timer. The destructor releases the context under the
 * lock before stopping the loop.
 */
#include "PulseConnection.h"

#include "platform/WaveIn.h"

namespace reviv {

namespace {

// The user data is the loop, so a finished operation only wakes the waiter.
void onOperationState(pa_operation*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

}  // namespace

PulseConnection::Timer::Timer(PulseConnection& owner, std::chrono::milliseconds timeout)
    : connection(owner) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection.loop_);
    timeval when{};
    pa_gettimeofday(&when);
    // The deadline is absolute: a 150 ms timeout adds 150 × 1000 = 150000 µs to now.
    pa_timeval_add(&when, static_cast<pa_usec_t>(timeout.count()) * PA_USEC_PER_MSEC);
    event = api->time_new(api, &when, &Timer::fire, this);
    // With no timer nothing could end the wait, so it counts as expired and waitUntil returns
    // after one check.
    if (event == nullptr) expired = true;
}

// The event is freed here whether or not it fired, so fire never reaches a destroyed Timer.
PulseConnection::Timer::~Timer() {
    if (event != nullptr) pa_threaded_mainloop_get_api(connection.loop_)->time_free(event);
}

void PulseConnection::Timer::fire(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* timer = static_cast<Timer*>(self);
    timer->expired = true;
    timer->connection.wake();
}

PulseConnection::~PulseConnection() {
    if (loop_ == nullptr) return;
    if (context_ != nullptr) {
        {
            Lock lock(*this);
            // The callback is cleared first, so disconnecting cannot call wake() on this object
            // while it is being destroyed.
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        context_ = nullptr;
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseConnection::onContextState(pa_context*, void* self) {
    static_cast<PulseConnection*>(self)->wake();
}

WaveInResult PulseConnection::connect(const char* clientName, std::chrono::milliseconds timeout) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return WaveInResult::NoMemory;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName);
    if (context_ == nullptr) return WaveInResult::NoMemory;
    pa_context_set_state_callback(context_, &PulseConnection::onContextState, this);
    // NOAUTOSPAWN: with no server running, this fails instead of starting one.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return WaveInResult::NoServer;
    if (pa_threaded_mainloop_start(loop_) < 0) return WaveInResult::Failed;
    // The lock is taken only once the loop runs, since waitUntil sleeps on that lock.
    Lock lock(*this);
    const bool ready = waitUntil(
        [this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; }, timeout);
    return ready ? WaveInResult::Ok : WaveInResult::NoServer;
}

bool PulseConnection::runOperation(pa_operation* operation, std::chrono::milliseconds timeout) {
    if (operation == nullptr) return false;
    pa_operation_set_state_callback(operation, &onOperationState, loop_);
    const bool done = waitUntil(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, timeout);
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    // A timed-out operation is cancelled, so it ends CANCELLED and the result is false.
    if (!done) pa_operation_cancel(operation);
    const bool finished = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return finished;
}

// Any code not listed, zero included, gives Failed.
WaveInResult PulseConnection::resultFor(int paError) {
    switch (paError) {
        case PA_ERR_NOENTITY:
            return WaveInResult::NoSuchDevice;
        case PA_ERR_ACCESS:
        case PA_ERR_EXIST:
        case PA_ERR_BUSY:
            return WaveInResult::DeviceBusy;
        case PA_ERR_INVALID:
        case PA_ERR_NOTSUPPORTED:
            return WaveInResult::UnsupportedFormat;
        case PA_ERR_CONNECTIONREFUSED:
        case PA_ERR_CONNECTIONTERMINATED:
        case PA_ERR_TIMEOUT:
        case PA_ERR_INVALIDSERVER:
        case PA_ERR_KILLED:
            return WaveInResult::NoServer;
        default:
            return WaveInResult::Failed;
    }
}

}  // namespace reviv
