#pragma once
// One capture stream from the sound server. The server's loop thread is the
// capture thread: it reads 10 ms fragments, fills the queued buffers and calls
// bufferDone there. The loop lock is that thread's capture lock, so reset()
// holding it is the only other feeder.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>

#include "PulseConnection.h"
#include "platform/WaveIn.h"
#include "platform/WaveInQueue.h"

namespace reviv {

class PulseWaveInDevice : public WaveInDevice {
public:
    explicit PulseWaveInDevice(WaveInCallback* callback) : callback_(callback) {}
    ~PulseWaveInDevice() override;

    // Connects and creates the stream, corked. `source` null is the default.
    // `smallFragments`: ask for 4 ms fragments instead of 10 ms.
    WaveInResult open(const char* source, const CaptureFormat& format, bool smallFragments = false);

    WaveInResult prepareHeader(WaveInBuffer& buffer) override { return queue_.prepare(buffer); }
    WaveInResult unprepareHeader(WaveInBuffer& buffer) override { return queue_.unprepare(buffer); }
    WaveInResult addBuffer(WaveInBuffer& buffer) override;
    WaveInResult start() override;
    WaveInResult reset() override;
    WaveInResult close() override;

private:
    static void onStreamState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, size_t bytes, void* self);
    bool streamReady() const;
    void release();

    WaveInCallback* callback_;
    WaveInQueue queue_;
    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    bool closing_ = false;           // under the loop lock
    std::atomic<bool> lost_{false};
};

}  // namespace reviv
