#pragma once
// Tells when the sound server's capture sources come or go (a USB microphone
// plugged in or out), and when the server itself goes away or comes back.
// It keeps its own connection, tried again every RetryInterval while the
// server is missing. `changed` runs on the connection's thread.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace reviv {

class PulseDeviceWatch {
public:
    static constexpr std::chrono::milliseconds RetryInterval{2000};

    explicit PulseDeviceWatch(std::function<void()> changed);
    ~PulseDeviceWatch();
    PulseDeviceWatch(const PulseDeviceWatch&) = delete;
    PulseDeviceWatch& operator=(const PulseDeviceWatch&) = delete;

private:
    void connectLocked();
    void dropLocked();
    void failLocked();
    static void onContextState(pa_context* c, void* self);
    static void onEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);

    std::function<void()> changed_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;   // loop lock
    pa_time_event* retry_ = nullptr;  // loop lock
    bool connected_ = false;          // loop lock: the last connection was ready
    // Loop lock: the next ready connection is news (not the very first
    // attempt's), as after the server was missing.
    bool announceReady_ = false;
};

}  // namespace reviv
