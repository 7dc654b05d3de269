#pragma once
// Live capture: records 16-bit mono audio at 11025 samples per second from a
// wave-in device in ten circulating buffers of 110 samples and feeds every
// sample, in order, to the sample sink. For the low-latency decision it asks
// the device for small fragments (WaveLowLatency) and circulates fifty
// buffers of 22 samples instead (the same 100 ms in all), so that no sample
// waits for a buffer to fill longer than one quick step.
//
// Threads: every public operation runs on the window's thread. Filled buffers
// are handled on the device's capture thread (or on the window's thread while
// stopCapture resets the device): their samples go to the sink there and the
// buffer goes straight back to the device. requeueBuffers is the only signal
// from stopCapture to that path; the wait and the device reset do the rest.
#include <array>
#include <atomic>

#include "engine/InputLevel.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/CaptureHost.h"
#include "audio/SampleSink.h"
#include "platform/WaveIn.h"

namespace reviv {

class WaveCapture : private WaveInCallback {
public:
    static constexpr int BufferCount = 10;
    static constexpr int BufferSamples = 110;
    static constexpr uint32_t BufferBytes = BufferSamples * 2;
    static constexpr int QuickBufferCount = 50;
    static constexpr int QuickBufferSamples = 22;
    static_assert(QuickBufferCount * QuickBufferSamples == BufferCount * BufferSamples, "one buffer block for both");
    // 1.5 times the duration of the ten buffers (149.66 ms, truncated).
    static constexpr int StopWaitMs = 1500 * BufferCount * BufferSamples / 11025;

    // `inputActive` is the program's one "the note detector is being fed"
    // flag, shared with the WAV conversion; without it capture keeps its own.
    WaveCapture(WaveInSystem& system, SampleSink& sink, CaptureHost& host, std::atomic<bool>& inputActive);
    WaveCapture(WaveInSystem& system, SampleSink& sink, CaptureHost& host);
    ~WaveCapture() override;
    WaveCapture(const WaveCapture&) = delete;
    WaveCapture& operator=(const WaveCapture&) = delete;

    // The device the next start opens (an identifier of the system's list,
    // or WaveMapperId).
    void setDevice(int deviceId) { deviceId_ = deviceId; }
    int deviceId() const { return deviceId_; }
    // Capture that is wanted but failed (the sound server gone, the device
    // missing) starts again where it can, without a message where it still
    // cannot; capture that runs goes on as it was.
    void retry();

    void startCapture();
    // The automatic analysis's input gain (AutoGain) between the device and
    // the sink; off, the samples reach the sink as they came. It starts from
    // unity with every capture start and every switch. Main thread.
    void setAutoGain(bool on);
    bool autoGain() const { return autoGain_.load(); }
    // Small fragments and buffers for the low-latency decision; capture that
    // runs is restarted on the new ones. Main thread.
    void setLowLatency(bool on);
    bool lowLatency() const { return lowLatency_; }
    void stopCapture();
    // All notes off, filters reset, keyboard redrawn.
    void inputReset();

    // Capture moved to another device (stopped, then started there if the
    // button is on), and the Start/Stop Wave In button.
    void switchDevice(int deviceId);
    void waveInButtonClicked();
    // The window's answer to CaptureHost::postDeviceLost.
    void handleDeviceLost();

    // The button's state before the list is filled (the "Start Wave In" setting).
    void setWaveInButton(bool on) { buttonOn_ = on; }
    bool waveInButtonOn() const { return buttonOn_; }

    // The note detector is being fed. A WAV conversion sets it for its run.
    bool inputActive() const { return inputActive_.load(); }
    void setInputActive(bool active) { inputActive_.store(active); }
    bool waveInOpened() const { return waveInOpened_; }
    bool requeueBuffers() const { return requeueBuffers_.load(); }

    // Where capture stands, for the status the spectrum display shows.
    enum class State {
        Active,   // the note detector is being fed (by capture or a conversion)
        Stopped,  // the Start/Stop Wave In button is off
        Failed,   // the button is on, but capture does not run
    };
    State state() const;

private:
    void bufferDone(WaveInDevice* device, WaveInBuffer* buffer) override;
    void deviceLost(WaveInDevice* device) override;
    void resetHeader(int index);
    // The message box for a failure; `cause` is the system's line under it.
    void fail(const char* text, const std::string& cause = {});

    WaveInSystem& system_;
    SampleSink& sink_;
    CaptureHost& host_;

    int deviceId_ = WaveMapperId;
    bool buttonOn_ = false;

    std::unique_ptr<uint8_t[]> block_;
    // Room for either layout; the first bufferCount_ headers circulate.
    std::array<WaveInBuffer, QuickBufferCount> headers_{};
    bool lowLatency_ = false;
    int bufferCount_ = BufferCount;
    uint32_t bufferBytes_ = BufferBytes;
    std::unique_ptr<WaveInDevice> device_;
    bool waveInOpened_ = false;
    bool quiet_ = false;  // a retry of its own: failures stay unannounced
    std::atomic<bool> requeueBuffers_{false};
    std::atomic<bool> ownInputActive_{false};
    std::atomic<bool>& inputActive_;
    std::atomic<WaveInDevice*> lostDevice_{nullptr};

    // Capture thread only: one buffer's samples as floats.
    std::array<float, BufferSamples> samples_{};
    // The input gain: switched and reset from the main thread, applied and
    // reset on the capture thread.
    std::atomic<bool> autoGain_{false};
    std::atomic<bool> resetGain_{true};
    AutoGain gain_;
};

}  // namespace reviv
