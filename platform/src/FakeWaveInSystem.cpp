/*
 * Implements a fake capture system: open logs each call with its id, flags and format, takes the
 * next scripted result if one is queued, and otherwise checks the id and the format. On success it
 * creates a FakeWaveInDevice, records it as the current device and resets the prepare count.
 * setDevices replaces the list and notifies the watcher, if one is set.
 */
#include "platform/FakeWaveInSystem.h"

namespace reviv {

std::vector<WaveInDeviceInfo> FakeWaveInSystem::devices() {
    return devices_;
}

WaveInResult FakeWaveInSystem::open(int deviceId, const CaptureFormat& format, WaveInCallback* callback,
                                uint32_t flags, std::unique_ptr<WaveInDevice>& device) {
    openCalls_.push_back({deviceId, flags, format});
    WaveInResult result = WaveInResult::Ok;
    // A scripted Ok is consumed too, and the id and format checks still apply after it.
    if (!openResults_.empty()) {
        result = openResults_.front();
        openResults_.pop_front();
    }
    if (result == WaveInResult::Ok) {
        // Valid ids are WaveMapperId or indexes 0 to size minus 1 of the current list; with three
        // devices, 3 gives NoSuchDevice.
        if (deviceId != WaveMapperId && (deviceId < 0 || deviceId >= static_cast<int>(devices_.size())))
            result = WaveInResult::NoSuchDevice;
        else if (!isSupportedCaptureFormat(format))
            result = WaveInResult::UnsupportedFormat;
    }
    if (result != WaveInResult::Ok) return result;
    auto fake = std::make_unique<FakeWaveInDevice>(*this, callback);
    {
        std::lock_guard lock(mutex_);
        device_ = fake.get();
        // Prepare failures are scripted by index from the start of each open device.
        prepareCount_ = 0;
    }
    device = std::move(fake);
    return WaveInResult::Ok;
}

void FakeWaveInSystem::setDevices(std::vector<WaveInDeviceInfo> list) {
    devices_ = std::move(list);
    if (watcher_) watcher_();
}

void FakeWaveInSystem::watchDevices(std::function<void()> changed) { watcher_ = std::move(changed); }

void FakeWaveInSystem::scriptOpenResults(std::initializer_list<WaveInResult> results) {
    openResults_.assign(results.begin(), results.end());
}

FakeWaveInDevice* FakeWaveInSystem::device() const {
    std::lock_guard lock(mutex_);
    return device_;
}

}  // namespace reviv
