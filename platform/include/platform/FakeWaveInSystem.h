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
    uint32_t open(int deviceId, const CaptureFormat& format, WaveInCallback* callback,
                  uint32_t flags, std::unique_ptr<WaveInDevice>& device) override;

    void watchDevices(std::function<void()> changed) override;

    // Scripting, from the test's thread before the calls it affects.
    // A new list is announced to the watcher, if any.
    void setDevices(std::vector<WaveInDeviceInfo> list);
    void scriptOpenResults(std::initializer_list<uint32_t> results);  // then 0s
    void setStartResult(uint32_t result) { startResult_ = result; }
    void setCloseResult(uint32_t result) { closeResult_ = result; }
    // What failureCause() says of a failed open.
    void setFailureCause(std::string cause) { failureCause_ = std::move(cause); }
    std::string failureCause(uint32_t result) const override { return result == WaveInOk ? "" : failureCause_; }
    // prepareHeader fails with WaveInNoMemory for buffers with these indices
    // counted from the device's first prepare.
    void failPreparesAt(std::vector<int> indices) { failPrepares_ = std::move(indices); }

    const std::vector<OpenCall>& openCalls() const { return openCalls_; }
    // The device opened last, or null once it is destroyed.
    FakeWaveInDevice* device() const;

private:
    friend class FakeWaveInDevice;

    std::vector<WaveInDeviceInfo> devices_;
    std::function<void()> watcher_;
    std::deque<uint32_t> openResults_;
    std::vector<OpenCall> openCalls_;
    uint32_t startResult_ = WaveInOk;
    uint32_t closeResult_ = WaveInOk;
    std::string failureCause_;
    std::vector<int> failPrepares_;
    int prepareCount_ = 0;
    mutable std::mutex mutex_;
    FakeWaveInDevice* device_ = nullptr;
};

}  // namespace reviv
