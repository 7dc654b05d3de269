#pragma once
// The PC speaker's square wave synthesized on the sound server's default
// output: a small mono playback stream that plays silence while off. The tone
// has the pitch the speaker's interval timer would give (1193181 / divisor).
// tone()/off() only store the new frequency; the server's thread renders it.
// Without a sound server the speaker stays silent (it has no failure path).
#include <atomic>
#include <cstdint>

#include "platform/Speaker.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace reviv {

class PulseSquareSpeaker final : public Speaker {
public:
    static constexpr uint32_t SampleRate = 48000;
    static constexpr int16_t Amplitude = 6000;

    // Connects in the background; never waits for the server.
    PulseSquareSpeaker();
    ~PulseSquareSpeaker() override;
    PulseSquareSpeaker(const PulseSquareSpeaker&) = delete;
    PulseSquareSpeaker& operator=(const PulseSquareSpeaker&) = delete;

    void tone(unsigned hz) override;
    void off() override;

    // The playback stream is running (for tests and diagnostics).
    bool streaming() const { return streaming_.load(std::memory_order_acquire); }
    // The frequency actually played for a requested one: the timer divisor's.
    static double playedFrequency(unsigned hz);

    // Fills `count` samples from the current tone, keeping the phase (server thread).
    void render(int16_t* out, size_t count);

private:
    static void onContextState(pa_context* c, void* self);
    static void onStreamState(pa_stream* s, void* self);
    static void onWrite(pa_stream* s, size_t bytes, void* self);
    void createStream();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::atomic<unsigned> hz_{0};
    std::atomic<bool> streaming_{false};
    double phase_ = 0;  // server thread only
};

}  // namespace reviv
