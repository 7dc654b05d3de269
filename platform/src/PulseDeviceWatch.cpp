/*
 * Reports through changed_ when the server's capture sources come or go, and when the server is
 * lost or returns, using its own threaded loop. The constructor connects under the loop lock. Once
 * the context is ready it subscribes to source events, and onEvent reports new or removed sources.
 * On failure, failLocked reports the loss once and arms a one-shot timer whose onRetry reconnects.
 * Every callback runs on the loop thread, so changed_ runs there too.
 */
#include "PulseDeviceWatch.h"

namespace reviv {

PulseDeviceWatch::PulseDeviceWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return;
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    connectLocked();
    pa_threaded_mainloop_unlock(loop_);
}

PulseDeviceWatch::~PulseDeviceWatch() {
    if (!loop_) return;
    // Stopping first means no callback runs while the context and timer are freed without the
    // lock.
    pa_threaded_mainloop_stop(loop_);
    dropLocked();  // the loop's thread has ended
    if (retry_) pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
    pa_threaded_mainloop_free(loop_);
}

void PulseDeviceWatch::connectLocked() {
    dropLocked();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Revivaruvivodi Device Watch");
    if (!context_) {
        failLocked();
        return;
    }
    pa_context_set_state_callback(context_, &PulseDeviceWatch::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) failLocked();
}

void PulseDeviceWatch::dropLocked() {
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

// The server is gone (or was never there): its sources went with it.
void PulseDeviceWatch::failLocked() {
    // A server that appears later, even one that was never there, brings sources.
    announceReady_ = true;
    // connected_ makes each loss report once, not once per failed retry.
    if (connected_) {
        connected_ = false;
        changed_();
    }
    // A retry already pending covers this failure, so there is only ever one timer.
    if (retry_) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(RetryInterval.count()) * PA_USEC_PER_MSEC);
    retry_ = api->time_new(api, &when, &PulseDeviceWatch::onRetry, this);
}

void PulseDeviceWatch::onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self) {
    auto* watch = static_cast<PulseDeviceWatch*>(self);
    // The event is one-shot: it is freed and cleared before reconnecting, so a failure inside
    // connectLocked can arm a new one.
    api->time_free(event);
    watch->retry_ = nullptr;
    watch->connectLocked();
}

void PulseDeviceWatch::onContextState(pa_context* c, void* self) {
    auto* watch = static_cast<PulseDeviceWatch*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(c, &PulseDeviceWatch::onEvent, watch);
        if (pa_operation* op = pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr))
            pa_operation_unref(op);
        if (!watch->connected_) {
            // A server that came back (or came at last) may offer other sources.
            watch->connected_ = true;
            // The first ready connection after construction stays quiet; after any failure
            // announceReady_ is true, so a returning server is reported.
            if (watch->announceReady_) watch->changed_();
            watch->announceReady_ = true;
        }
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: watch->failLocked(); break;
    default: break;
    }
}

void PulseDeviceWatch::onEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
    // The event type carries both facility and kind; only the kind is kept, and the subscription
    // covers sources only.
    const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // A source's properties changing (its volume, say) leaves the list as it is.
    if (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE)
        static_cast<PulseDeviceWatch*>(self)->changed_();
}

}  // namespace reviv
