#include "platform/PulseSquareSpeaker.h"

#include <pulse/pulseaudio.h>

namespace reviv {

namespace {

constexpr uint32_t TimerClock = 1193181;     // the interval timer's input frequency, Hz
constexpr pa_usec_t TargetLatencyUs = 30000;  // short, so a retune is heard at once

}  // namespace

PulseSquareSpeaker::PulseSquareSpeaker() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Revivaruvivodi PC Speaker");
    if (!context_) return;
    pa_context_set_state_callback(context_, &PulseSquareSpeaker::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    pa_threaded_mainloop_start(loop_);
}

PulseSquareSpeaker::~PulseSquareSpeaker() {
    if (loop_) pa_threaded_mainloop_stop(loop_);
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
}

void PulseSquareSpeaker::tone(unsigned hz) { hz_.store(hz, std::memory_order_relaxed); }

void PulseSquareSpeaker::off() { hz_.store(0, std::memory_order_relaxed); }

double PulseSquareSpeaker::playedFrequency(unsigned hz) {
    if (hz <= 18) return 0;  // the divisor would not fit in 16 bits
    const uint32_t divisor = TimerClock / hz;
    return divisor == 0 ? 0 : static_cast<double>(TimerClock) / divisor;
}

void PulseSquareSpeaker::render(int16_t* out, size_t count) {
    const double f = playedFrequency(hz_.load(std::memory_order_relaxed));
    if (f == 0) {
        for (size_t i = 0; i < count; ++i) out[i] = 0;
        return;
    }
    const double step = f / SampleRate;
    for (size_t i = 0; i < count; ++i) {
        out[i] = phase_ < 0.5 ? Amplitude : static_cast<int16_t>(-Amplitude);
        phase_ += step;
        if (phase_ >= 1) phase_ -= 1;
    }
}

void PulseSquareSpeaker::onContextState(pa_context* c, void* self) {
    auto* speaker = static_cast<PulseSquareSpeaker*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: speaker->createStream(); break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: speaker->streaming_.store(false, std::memory_order_release); break;
    default: break;
    }
}

void PulseSquareSpeaker::createStream() {
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16NE, SampleRate, 1};
    stream_ = pa_stream_new(context_, "PC Speaker", &sampleSpec, nullptr);
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, &PulseSquareSpeaker::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseSquareSpeaker::onWrite, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(TargetLatencyUs, &sampleSpec));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
}

void PulseSquareSpeaker::onStreamState(pa_stream* s, void* self) {
    auto* speaker = static_cast<PulseSquareSpeaker*>(self);
    speaker->streaming_.store(pa_stream_get_state(s) == PA_STREAM_READY, std::memory_order_release);
}

void PulseSquareSpeaker::onWrite(pa_stream* s, size_t bytes, void* self) {
    auto* speaker = static_cast<PulseSquareSpeaker*>(self);
    while (bytes >= sizeof(int16_t)) {
        void* data = nullptr;
        size_t n = bytes;
        if (pa_stream_begin_write(s, &data, &n) < 0 || !data) return;
        n -= n % sizeof(int16_t);
        speaker->render(static_cast<int16_t*>(data), n / sizeof(int16_t));
        if (pa_stream_write(s, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= n;
    }
}

}  // namespace reviv
