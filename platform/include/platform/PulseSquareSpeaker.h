#pragma once
// The PC speaker's square wave synthesized on the sound server's default
// output: a small mono playback stream that plays silence while off. The tone
// has the pitch the speaker's interval timer would give (1193181 / divisor).
// tone()/off() only store the new frequency; the server's thread renders it.
// Without a sound server the speaker stays silent (it has no failure path);
// when the server comes back, so does the speaker.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/Speaker.h"

namespace reviv {

class PulsePlayback;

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
    bool streaming() const;
    // The frequency actually played for a requested one: the timer divisor's.
    static double playedFrequency(unsigned hz);

    // Fills `count` samples from the current tone, keeping the phase (server thread).
    void render(int16_t* out, size_t count);

private:
    std::atomic<unsigned> hz_{0};
    double phase_ = 0;  // server thread only
    std::unique_ptr<PulsePlayback> playback_;  // last: it renders from the members above
};

}  // namespace reviv
