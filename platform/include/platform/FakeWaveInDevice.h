#pragma once
// A wave-in device of FakeWaveInSystem. The test delivers its audio itself,
// from any one thread at a time, which then plays the capture thread.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/WaveIn.h"
#include "platform/WaveInQueue.h"

namespace reviv {

class FakeWaveInSystem;

class FakeWaveInDevice : public WaveInDevice {
public:
    enum class Call { Prepare, Unprepare, Add, Start, Reset, Close };

    FakeWaveInDevice(FakeWaveInSystem& system, WaveInCallback* callback);
    ~FakeWaveInDevice() override;

    WaveInResult prepareHeader(WaveInBuffer& buffer) override;
    WaveInResult unprepareHeader(WaveInBuffer& buffer) override;
    WaveInResult addBuffer(WaveInBuffer& buffer) override;
    WaveInResult start() override;
    WaveInResult reset() override;
    WaveInResult close() override;

    // Captured audio arriving, on the calling thread. Ignored unless started.
    // Returns the number of bytes that found no queued buffer.
    size_t deliver(const int16_t* samples, size_t count);
    size_t deliverBytes(const uint8_t* bytes, size_t count);
    // The device breaks: deliveries stop and the callback hears of it.
    void lose();

    size_t queued() const { return queue_.queued(); }
    bool started() const;
    std::vector<Call> calls() const;
    // Whether calls() keeps recording (off for allocation counts and long runs).
    void keepCallLog(bool keep);

private:
    void record(Call call);

    FakeWaveInSystem& system_;
    WaveInCallback* callback_;
    WaveInQueue queue_;
    std::mutex captureMutex_;  // one feeder at a time: deliveries and reset
    mutable std::mutex stateMutex_;
    bool started_ = false;
    bool lost_ = false;
    bool keepLog_ = true;
    std::vector<Call> calls_;
};

}  // namespace reviv
