#include "audio/WaveCapture.h"

#include <chrono>
#include <new>
#include <thread>

#include "audio/WaveInMessages.h"

namespace reviv {

namespace {

constexpr CaptureFormat Mono16At11025{WaveFormatPcm, 1, 11025, 22050, 2, 16, 0};

}  // namespace

WaveCapture::WaveCapture(WaveInSystem& system, SampleSink& sink, CaptureHost& host, std::atomic<bool>& inputActive)
    : system_(system), sink_(sink), host_(host), inputActive_(inputActive) {}

WaveCapture::WaveCapture(WaveInSystem& system, SampleSink& sink, CaptureHost& host)
    : system_(system), sink_(sink), host_(host), inputActive_(ownInputActive_) {}

WaveCapture::~WaveCapture() {
    // Last resort when the window did not stop capture: take the buffers back
    // so the device never writes into freed memory.
    if (device_ != nullptr) {
        requeueBuffers_ = false;
        device_->reset();
        device_->close();
        device_.reset();
    }
}

void WaveCapture::retry() {
    if (state() != State::Failed) return;
    quiet_ = true;
    startCapture();
    quiet_ = false;
    if (inputActive_) host_.captureChanged();
}

void WaveCapture::fail(const char* text, const std::string& cause) {
    host_.captureChanged();
    if (!quiet_) host_.captureFailed(text, cause);
}

void WaveCapture::resetHeader(int index) {
    WaveInBuffer& header = headers_[static_cast<size_t>(index)];
    header.data = block_.get() + static_cast<size_t>(index) * bufferBytes_;
    header.bufferLength = bufferBytes_;
    header.bytesRecorded = 0;
    header.flags = 0;
    header.loops = 0;
}

void WaveCapture::setAutoGain(bool on) {
    resetGain_ = true;
    autoGain_ = on;
}

void WaveCapture::setLowLatency(bool on) {
    if (on == lowLatency_) return;
    // A conversion closes the device for its run and starts it again at its
    // end, on the new buffers then.
    const bool running = waveInOpened_;
    if (running) stopCapture();
    lowLatency_ = on;
    bufferCount_ = on ? QuickBufferCount : BufferCount;
    bufferBytes_ = on ? QuickBufferSamples * 2 : BufferBytes;
    if (running) startCapture();
}

void WaveCapture::startCapture() {
    if (!buttonOn_) return;
    resetGain_ = true;
    if (!waveInOpened_) {
        const int id = deviceId_;
        const uint32_t flags = lowLatency_ ? WaveLowLatency : 0;
        WaveInResult result = system_.open(id, Mono16At11025, this, flags, device_);
        if (result != WaveInResult::Ok) result = system_.open(id, Mono16At11025, this, flags | WaveAllowSync, device_);
        if (result != WaveInResult::Ok) {
            inputReset();
            fail(waveInOpenErrorText(result), system_.failureCause(result));
            return;
        }
        waveInOpened_ = true;
    }
    if (inputActive_) return;
    if (block_ == nullptr) block_.reset(new (std::nothrow) uint8_t[BufferCount * BufferBytes]());
    if (block_ == nullptr) {
        fail(NoBufferMemoryText);
        return;
    }
    bool queuedAny = false;
    for (int i = 0; i < bufferCount_; ++i) {
        resetHeader(i);
        WaveInBuffer& header = headers_[static_cast<size_t>(i)];
        if (device_->prepareHeader(header) == WaveInResult::Ok && device_->addBuffer(header) == WaveInResult::Ok)
            queuedAny = true;
    }
    if (!queuedAny) {
        fail(AddBufferErrorText);
        return;
    }
    requeueBuffers_ = true;
    const WaveInResult result = device_->start();
    if (result == WaveInResult::Ok) {
        inputActive_ = true;
        return;
    }
    // The device stays open, but its buffers come back now: left queued they
    // would keep the close from succeeding and be set up again while still
    // in the device's hands at the next start.
    requeueBuffers_ = false;
    device_->reset();
    fail(waveInStartErrorText(result), system_.failureCause(result));
}

void WaveCapture::stopCapture() {
    if (inputActive_) {
        requeueBuffers_ = false;
        // Buffers that complete meanwhile are fed but stay out of circulation.
        std::this_thread::sleep_for(std::chrono::milliseconds(StopWaitMs));
        if (device_ != nullptr) device_->reset();
        inputActive_ = false;
    }
    if (waveInOpened_ && device_->close() == WaveInResult::Ok) {
        device_.reset();
        waveInOpened_ = false;
        lostDevice_ = nullptr;
    }
}

void WaveCapture::inputReset() {
    host_.allNotesOff();
    sink_.resetFilters();
    host_.redrawKeyboard();
}

void WaveCapture::switchDevice(int deviceId) {
    if (host_.fileConverting()) return;
    deviceId_ = deviceId;
    if (waveInOpened_ || inputActive_) stopCapture();
    startCapture();
    if (!inputActive_) inputReset();
    host_.captureChanged();
}

void WaveCapture::waveInButtonClicked() {
    if (host_.fileConverting()) return;
    if (buttonOn_) {
        buttonOn_ = false;
        stopCapture();
        inputReset();
    } else {
        buttonOn_ = true;
        startCapture();
    }
    host_.captureChanged();
}

void WaveCapture::handleDeviceLost() {
    WaveInDevice* lost = lostDevice_.exchange(nullptr);
    // A report about a device already closed (or replaced) is stale.
    if (lost == nullptr || lost != device_.get()) return;
    stopCapture();
    inputReset();
    // The button stays on: the display shows the error state until capture
    // starts again (another selection) or the user switches it off.
    fail(waveInStartErrorText(WaveInResult::NoServer));
}

WaveCapture::State WaveCapture::state() const {
    if (inputActive_) return State::Active;
    return buttonOn_ ? State::Failed : State::Stopped;
}

void WaveCapture::bufferDone(WaveInDevice* device, WaveInBuffer* buffer) {
    if (device == nullptr || buffer == nullptr) return;
    // Samples are little-endian signed 16-bit; a trailing odd byte is ignored.
    const uint32_t bytes = std::min(buffer->bytesRecorded, buffer->bufferLength);
    const uint8_t* data = buffer->data;
    size_t remaining = bytes / 2;
    while (remaining > 0) {
        const size_t n = std::min(remaining, samples_.size());
        for (size_t i = 0; i < n; ++i, data += 2) {
            const auto value = static_cast<int16_t>(static_cast<uint16_t>(data[0] | (data[1] << 8)));
            samples_[i] = static_cast<float>(value);
        }
        if (autoGain_.load(std::memory_order_relaxed)) {
            if (resetGain_.exchange(false)) gain_.reset();
            gain_.process(samples_.data(), samples_.data(), n);
        }
        sink_.processSamples(samples_.data(), n);
        remaining -= n;
    }
    if ((buffer->flags & WaveBufferPrepared) && device->unprepareHeader(*buffer) != WaveInResult::Ok) return;
    if (requeueBuffers_) {
        uint8_t* start = buffer->data;
        const uint32_t length = buffer->bufferLength;
        *buffer = WaveInBuffer{};
        buffer->data = start;
        buffer->bufferLength = length;
        if (device->prepareHeader(*buffer) == WaveInResult::Ok) device->addBuffer(*buffer);
    }
}

void WaveCapture::deviceLost(WaveInDevice* device) {
    lostDevice_ = device;
    host_.postDeviceLost();
}

}  // namespace reviv
