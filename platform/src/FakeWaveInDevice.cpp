/*
 * Implements a fake wave-in capture device that FakeWaveInSystem creates. Buffer handling goes
 * through queue_, each call can be kept in an optional log, and the system supplies scripted
 * failures: prepares by index, the start result and the close result. Tests feed audio with
 * deliver or deliverBytes, which write only while the device is started, and simulate removal with
 * lose. stateMutex_ guards the flags and the log, captureMutex_ keeps deliveries and reset apart,
 * and system_.mutex_ guards the system's shared fields.
 */
#include "platform/FakeWaveInDevice.h"

#include <algorithm>

#include "platform/FakeWaveInSystem.h"

namespace reviv {

FakeWaveInDevice::FakeWaveInDevice(FakeWaveInSystem& system, WaveInCallback* callback)
    : system_(system), callback_(callback) {}

FakeWaveInDevice::~FakeWaveInDevice() {
    std::lock_guard lock(system_.mutex_);
    // Clears the system's pointer only if it still names this device, because a later open may
    // already have replaced it.
    if (system_.device_ == this) system_.device_ = nullptr;
}

void FakeWaveInDevice::record(Call call) {
    std::lock_guard lock(stateMutex_);
    if (keepLog_) calls_.push_back(call);
}

void FakeWaveInDevice::keepCallLog(bool keep) {
    std::lock_guard lock(stateMutex_);
    keepLog_ = keep;
}

WaveInResult FakeWaveInDevice::prepareHeader(WaveInBuffer& buffer) {
    record(Call::Prepare);
    {
        std::lock_guard lock(system_.mutex_);
        // Prepares are counted from 0 since the last open, and the count advances even on failure:
        // with failPrepares_ holding 1, the second prepare returns NoMemory and the third
        // succeeds.
        const int index = system_.prepareCount_++;
        const auto& fails = system_.failPrepares_;
        if (std::find(fails.begin(), fails.end(), index) != fails.end()) return WaveInResult::NoMemory;
    }
    return queue_.prepare(buffer);
}

WaveInResult FakeWaveInDevice::unprepareHeader(WaveInBuffer& buffer) {
    record(Call::Unprepare);
    return queue_.unprepare(buffer);
}

WaveInResult FakeWaveInDevice::addBuffer(WaveInBuffer& buffer) {
    record(Call::Add);
    return queue_.add(buffer);
}

WaveInResult FakeWaveInDevice::start() {
    record(Call::Start);
    // A scripted start failure wins over a lost device.
    const WaveInResult result = system_.startResult_;
    if (result != WaveInResult::Ok) return result;
    std::lock_guard lock(stateMutex_);
    // Once lose has run, start keeps returning NoServer and the device never starts again.
    if (lost_) return WaveInResult::NoServer;
    started_ = true;
    return WaveInResult::Ok;
}

WaveInResult FakeWaveInDevice::reset() {
    record(Call::Reset);
    // Waits for any delivery in progress, so returnAll never runs while samples are still being
    // written into a buffer.
    std::lock_guard capture(captureMutex_);
    {
        std::lock_guard lock(stateMutex_);
        started_ = false;
    }
    queue_.returnAll(this, callback_);
    return WaveInResult::Ok;
}

WaveInResult FakeWaveInDevice::close() {
    record(Call::Close);
    // Close is refused while any buffer is still queued, whatever close result is scripted.
    if (queue_.queued() > 0) return WaveInResult::BuffersQueued;
    return system_.closeResult_;
}

size_t FakeWaveInDevice::deliver(const int16_t* samples, size_t count) {
    // Little-endian bytes, as a sound card delivers them, in small pieces so
    // that buffer boundaries fall inside a delivery.
    std::lock_guard capture(captureMutex_);
    // When not started, every byte counts as lost: 100 samples return 200.
    if (!started()) return count * 2;
    size_t lost = 0;
    uint8_t bytes[2];
    for (size_t i = 0; i < count; ++i) {
        const auto value = static_cast<uint16_t>(samples[i]);
        bytes[0] = static_cast<uint8_t>(value & 0xFF);
        bytes[1] = static_cast<uint8_t>(value >> 8);
        // The sum counts bytes that did not fit into a queued buffer, and each sample is written
        // on its own.
        lost += queue_.write(bytes, 2, this, callback_);
    }
    return lost;
}

size_t FakeWaveInDevice::deliverBytes(const uint8_t* bytes, size_t count) {
    std::lock_guard capture(captureMutex_);
    if (!started()) return count;
    return queue_.write(bytes, count, this, callback_);
}

// Idempotent: only the first call stops the device and notifies the callback, and it notifies
// outside stateMutex_.
void FakeWaveInDevice::lose() {
    {
        std::lock_guard lock(stateMutex_);
        if (lost_) return;
        lost_ = true;
        started_ = false;
    }
    if (callback_ != nullptr) callback_->deviceLost(this);
}

bool FakeWaveInDevice::started() const {
    std::lock_guard lock(stateMutex_);
    return started_;
}

std::vector<FakeWaveInDevice::Call> FakeWaveInDevice::calls() const {
    std::lock_guard lock(stateMutex_);
    return calls_;
}

}  // namespace reviv
