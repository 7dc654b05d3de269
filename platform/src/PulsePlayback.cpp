/*
 * Keeps a 16-bit playback stream alive on its own threaded loop. The context's ready state creates
 * the stream, and the stream's ready state sets Playing. Any failure sets Failed and arms a
 * one-shot retry timer that reconnects through connectLocked, which drops the old context and
 * stream first. onWrite fills the server's buffer through render_ on the loop thread. ensure()
 * lets the owner's thread force an immediate retry and poll state_ for a bounded time.
 */
#include "PulsePlayback.h"

#include <pulse/pulseaudio.h>

#include <thread>

namespace reviv {

PulsePlayback::PulsePlayback(std::string clientName, std::string streamName, uint32_t rate, uint8_t channels,
                             uint32_t latencyUs, Render render, void* user)
    : clientName_(std::move(clientName)),
      streamName_(std::move(streamName)),
      rate_(rate),
      channels_(channels),
      latencyUs_(latencyUs),
      render_(render),
      user_(user) {
    loop_ = pa_threaded_mainloop_new();
    // A loop that cannot be made or started leaves the state Failed; ensure() then returns false
    // at once.
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
        state_.store(State::Failed, std::memory_order_release);
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    connectLocked();
    pa_threaded_mainloop_unlock(loop_);
}

PulsePlayback::~PulsePlayback() {
    if (!loop_) return;
    // Stopping first means the callbacks that could touch the context, stream or timer no longer
    // run.
    pa_threaded_mainloop_stop(loop_);
    dropLocked();  // the loop's thread has ended: nothing else touches these
    if (retry_) pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
    pa_threaded_mainloop_free(loop_);
}

bool PulsePlayback::ensure(std::chrono::milliseconds limit) {
    if (!loop_) return false;
    if (state() == State::Failed) {
        pa_threaded_mainloop_lock(loop_);
        // The state is checked again under the lock, because the loop thread may have begun a
        // retry since the first read.
        if (state() == State::Failed) {
            if (retry_) {
                pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
                retry_ = nullptr;
            }
            connectLocked();
        }
        pa_threaded_mainloop_unlock(loop_);
    }
    // Polled rather than waited for under the loop's lock: a stuck server
    // must not hold the caller past its limit.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (state() == State::Connecting && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // This is also true when the limit ran out while still Connecting; only Failed gives false.
    return state() != State::Failed;
}

// Loop lock held. Forgets the old connection, if any, and starts a new one.
void PulsePlayback::connectLocked() {
    dropLocked();
    // The state is set before anything can fail, so a failure below leaves Failed rather than
    // Connecting.
    state_.store(State::Connecting, std::memory_order_release);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName_.c_str());
    if (!context_) {
        failLocked();
        return;
    }
    pa_context_set_state_callback(context_, &PulsePlayback::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) failLocked();
}

void PulsePlayback::dropLocked() {
    // The stream goes before the context it belongs to, and its callbacks are cleared first so
    // nothing calls back into this object.
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

// Loop lock held. The connection is lost; another is tried after a while.
// The dead one is dropped then, outside its own callbacks.
void PulsePlayback::failLocked() {
    state_.store(State::Failed, std::memory_order_release);
    if (retry_) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval when{};
    // The retry is set for RetryInterval after now: 2000 ms is 2000000 µs.
    pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(RetryInterval.count()) * PA_USEC_PER_MSEC);
    retry_ = api->time_new(api, &when, &PulsePlayback::onRetry, this);
}

void PulsePlayback::onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self) {
    auto* playback = static_cast<PulsePlayback*>(self);
    api->time_free(event);
    playback->retry_ = nullptr;
    playback->connectLocked();
}

void PulsePlayback::onContextState(pa_context* c, void* self) {
    auto* playback = static_cast<PulsePlayback*>(self);
    switch (pa_context_get_state(c)) {
    // The stream can only be created on a ready context; the stream's own READY then sets Playing.
    case PA_CONTEXT_READY: playback->createStreamLocked(); break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: playback->failLocked(); break;
    default: break;
    }
}

void PulsePlayback::createStreamLocked() {
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16NE, rate_, channels_};
    stream_ = pa_stream_new(context_, streamName_.c_str(), &sampleSpec, nullptr);
    if (!stream_) {
        failLocked();
        return;
    }
    pa_stream_set_state_callback(stream_, &PulsePlayback::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulsePlayback::onWrite, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    // This is the latency in bytes: for example, 30000 µs at 48000 Hz mono is 1440 frames, or 2880
    // bytes. The -1 fields leave the choice to the server.
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(latencyUs_, &sampleSpec));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    // ADJUST_LATENCY has the server size its buffering to meet tlength.
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
        failLocked();
}

void PulsePlayback::onStreamState(pa_stream* s, void* self) {
    auto* playback = static_cast<PulsePlayback*>(self);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY: playback->state_.store(State::Playing, std::memory_order_release); break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED: playback->failLocked(); break;
    default: break;
    }
}

void PulsePlayback::onWrite(pa_stream* s, size_t bytes, void* self) {
    auto* playback = static_cast<PulsePlayback*>(self);
    const size_t frameBytes = sizeof(int16_t) * playback->channels_;
    while (bytes >= frameBytes) {
        void* data = nullptr;
        size_t n = bytes;
        // begin_write may grant fewer bytes than asked; on error or no buffer, the rest waits for
        // the server's next request.
        if (pa_stream_begin_write(s, &data, &n) < 0 || !data) return;
        // The write is trimmed to whole frames: in stereo frameBytes is 4, so 4098 bytes become
        // 4096, which is 1024 frames.
        n -= n % frameBytes;
        playback->render_(playback->user_, static_cast<int16_t*>(data), n / frameBytes);
        if (pa_stream_write(s, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= n;
    }
}

}  // namespace reviv
