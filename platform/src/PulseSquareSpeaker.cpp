/*
 * Plays a square-wave tone through a mono PulsePlayback. tone() and off() store a frequency
 * atomically. render() reads it on the loop thread each time the server wants samples, after
 * rounding it through a timer divisor.
 */
#include "platform/PulseSquareSpeaker.h"

#include "PulsePlayback.h"

namespace reviv {

namespace {

constexpr uint32_t TimerClock = 1193181;     // the interval timer's input frequency, Hz
constexpr uint32_t TargetLatencyUs = 30000;  // short, so a retune is heard at once

}  // namespace

PulseSquareSpeaker::PulseSquareSpeaker() {
    playback_ = std::make_unique<PulsePlayback>(
        "Revivaruvivodi PC Speaker", "PC Speaker", SampleRate, 1, TargetLatencyUs,
        [](void* self, int16_t* out, size_t frames) { static_cast<PulseSquareSpeaker*>(self)->render(out, frames); },
        this);
}

PulseSquareSpeaker::~PulseSquareSpeaker() = default;

bool PulseSquareSpeaker::streaming() const { return playback_->streaming(); }

void PulseSquareSpeaker::tone(unsigned hz) { hz_.store(hz, std::memory_order_relaxed); }

void PulseSquareSpeaker::off() { hz_.store(0, std::memory_order_relaxed); }

double PulseSquareSpeaker::playedFrequency(unsigned hz) {
    if (hz <= 18) return 0;  // the divisor would not fit in 16 bits
    // For example, 1000 Hz gives divisor 1193, and 1193181 / 1193 ≈ 1000.15 Hz. A frequency above
    // TimerClock gives divisor 0 and silence.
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
    // phase_ stays in [0, 1), spending its first half high and its second half low. It carries
    // over between calls, so the wave runs on unbroken.
    for (size_t i = 0; i < count; ++i) {
        out[i] = phase_ < 0.5 ? Amplitude : static_cast<int16_t>(-Amplitude);
        phase_ += step;
        if (phase_ >= 1) phase_ -= 1;
    }
}

}  // namespace reviv
