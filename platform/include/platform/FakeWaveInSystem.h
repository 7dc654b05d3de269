#pragma once
// An in-process wave-in system for tests: a scripted device list, scripted
// open/start/close results, and FakeWaveInDevice devices.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/FakeWaveInDevice.h"
#include "platform/WaveIn.h"

namespace reviv {

class FakeWaveInSystem : public WaveInSystem {
public:
    struct OpenCall {
        int deviceId;
        uint32_t flags;
        CaptureFormat format;
    };

    std::vector<WaveInDeviceInfo> devices() override;
    WaveInResult open(int deviceId, const CaptureFormat& format, WaveInCallback* callback,
                  uint32_t flags, std::unique_ptr<WaveInDevice>& device) override;

    void watchDevices(std::function<void()> changed) override;

    // Scripting, from the test's thread before the calls it affects.
    // A new list is announced to the watcher, if any.
    void setDevices(std::vector<WaveInDeviceInfo> list);
    void scriptOpenResults(std::initializer_list<WaveInResult> results);  // then Ok
    void setStartResult(WaveInResult result) { startResult_ = result; }
    void setCloseResult(WaveInResult result) { closeResult_ = result; }
    // What failureCause() says of a failed open.
    void setFailureCause(std::string cause) { failureCause_ = std::move(cause); }
    std::string failureCause(WaveInResult result) const override {
        return result == WaveInResult::Ok ? "" : failureCause_;
    }
    // prepareHeader fails with WaveInResult::NoMemory for buffers with these indices
    // counted from the device's first prepare.
    void failPreparesAt(std::vector<int> indices) { failPrepares_ = std::move(indices); }

    const std::vector<OpenCall>& openCalls() const { return openCalls_; }
    // The device opened last, or null once it is destroyed.
    FakeWaveInDevice* device() const;

private:
    friend class FakeWaveInDevice;

    std::vector<WaveInDeviceInfo> devices_;
    std::function<void()> watcher_;
    std::deque<WaveInResult> openResults_;
    std::vector<OpenCall> openCalls_;
    WaveInResult startResult_ = WaveInResult::Ok;
    WaveInResult closeResult_ = WaveInResult::Ok;
    std::string failureCause_;
    std::vector<int> failPrepares_;
    int prepareCount_ = 0;
    mutable std::mutex mutex_;
    FakeWaveInDevice* device_ = nullptr;
};

}  // namespace reviv
