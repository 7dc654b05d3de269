#pragma once
// A playback stream on the sound server that keeps itself alive: when the
// server goes away (or restarts) the stream is lost, and a new connection is
// tried every RetryInterval until one holds, so the sound comes back without
// the user doing anything. The samples come from a render function called on
// the connection's own thread whenever the server wants more.
//
// Threads: the constructor, ensure() and the destructor on the owner's
// thread; render on the connection's thread. Nothing here waits for the
// server longer than ensure()'s limit.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_mainloop_api;
struct timeval;

namespace reviv {

class PulsePlayback {
public:
    enum class State { Connecting, Playing, Failed };
    using Render = void (*)(void* user, int16_t* interleaved, size_t frames);

    static constexpr std::chrono::milliseconds RetryInterval{2000};

    // Connects in the background; 16-bit samples, `channels` interleaved.
    PulsePlayback(std::string clientName, std::string streamName, uint32_t rate, uint8_t channels,
                  uint32_t latencyUs, Render render, void* user);
    ~PulsePlayback();
    PulsePlayback(const PulsePlayback&) = delete;
    PulsePlayback& operator=(const PulsePlayback&) = delete;

    State state() const { return state_.load(std::memory_order_acquire); }
    bool streaming() const { return state() == State::Playing; }

    // A failed stream is connected again at once; then waits up to `limit`
    // for the outcome. False when the server cannot be reached.
    bool ensure(std::chrono::milliseconds limit);

private:
    void connectLocked();
    void dropLocked();
    void failLocked();
    void createStreamLocked();
    static void onContextState(pa_context* c, void* self);
    static void onStreamState(pa_stream* s, void* self);
    static void onWrite(pa_stream* s, size_t bytes, void* self);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);

    const std::string clientName_;
    const std::string streamName_;
    const uint32_t rate_;
    const uint8_t channels_;
    const uint32_t latencyUs_;
    const Render render_;
    void* const user_;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;   // loop lock
    pa_stream* stream_ = nullptr;     // loop lock
    pa_time_event* retry_ = nullptr;  // loop lock
    std::atomic<State> state_{State::Connecting};
};

}  // namespace reviv
