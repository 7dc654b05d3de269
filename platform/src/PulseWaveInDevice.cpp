#include "PulseWaveInDevice.h"

namespace reviv {

namespace {

constexpr const char* ClientName = "Revivaruvivodi Converter";
constexpr const char* StreamName = "Wave In";
// The fragment the server is asked to deliver: 10 ms, one buffer of the
// capture format.
constexpr pa_usec_t FragmentUsec = 10000;
// The low-latency request: 4 ms, two quick steps of the decision. Each
// fragment wakes the client thread; 2 ms fragments cost that thread about
// 4.4 % of a core, 4 ms ones 2.7 % (reviv_server_latency_bench).
constexpr pa_usec_t QuickFragmentUsec = 4000;

void onSuccess(pa_stream*, int success, void* result) {
    *static_cast<int*>(result) = success;
}

}  // namespace

PulseWaveInDevice::~PulseWaveInDevice() {
    release();
}

WaveInResult PulseWaveInDevice::open(const char* source, const CaptureFormat& format, bool smallFragments) {
    if (!isSupportedCaptureFormat(format)) return WaveInResult::UnsupportedFormat;
    const auto deadline = PulseConnection::Clock::now() + PulseConnection::OpenTimeout;
    const WaveInResult connected = connection_.connect(ClientName, PulseConnection::left(deadline));
    if (connected != WaveInResult::Ok) return connected;

    pa_sample_spec sampleSpec{};
    sampleSpec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    sampleSpec.rate = format.samplesPerSec;
    sampleSpec.channels = static_cast<uint8_t>(format.channels);
    if (!pa_sample_spec_valid(&sampleSpec)) return WaveInResult::UnsupportedFormat;

    PulseConnection::Lock lock(connection_);
    stream_ = pa_stream_new(connection_.context(), StreamName, &sampleSpec, nullptr);
    if (stream_ == nullptr) return PulseConnection::resultFor(pa_context_errno(connection_.context()));
    pa_stream_set_state_callback(stream_, &PulseWaveInDevice::onStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseWaveInDevice::onRead, this);

    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize =
        static_cast<uint32_t>(pa_usec_to_bytes(smallFragments ? QuickFragmentUsec : FragmentUsec, &sampleSpec));
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_record(stream_, source, &attr, flags) < 0)
        return PulseConnection::resultFor(pa_context_errno(connection_.context()));
    const bool settled = connection_.waitUntil(
        [this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; }, PulseConnection::left(deadline));
    if (!settled) return WaveInResult::NoServer;
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
        const WaveInResult result = PulseConnection::resultFor(pa_context_errno(connection_.context()));
        return result == WaveInResult::Ok ? WaveInResult::Failed : result;
    }
    return WaveInResult::Ok;
}

void PulseWaveInDevice::onStreamState(pa_stream* stream, void* self) {
    auto* device = static_cast<PulseWaveInDevice*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !device->closing_ &&
        !device->lost_.exchange(true) && device->callback_ != nullptr) {
        device->callback_->deviceLost(device);
    }
    device->connection_.wake();
}

void PulseWaveInDevice::onRead(pa_stream* stream, size_t, void* self) {
    auto* device = static_cast<PulseWaveInDevice*>(self);
    for (;;) {
        const void* data = nullptr;
        size_t count = 0;
        if (pa_stream_peek(stream, &data, &count) < 0 || count == 0) return;
        // A hole in the stream (data null) is filled with silence so the
        // buffers keep time.
        device->queue_.write(static_cast<const uint8_t*>(data), count, device, device->callback_);
        pa_stream_drop(stream);
    }
}

bool PulseWaveInDevice::streamReady() const {
    return stream_ != nullptr && !lost_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

WaveInResult PulseWaveInDevice::addBuffer(WaveInBuffer& buffer) {
    return queue_.add(buffer);
}

WaveInResult PulseWaveInDevice::start() {
    if (stream_ == nullptr) return WaveInResult::DeviceClosed;
    PulseConnection::Lock lock(connection_);
    if (!streamReady()) return WaveInResult::NoServer;
    int success = 0;
    if (!connection_.runOperation(pa_stream_cork(stream_, 0, &onSuccess, &success)))
        return streamReady() ? WaveInResult::Failed : WaveInResult::NoServer;
    return success ? WaveInResult::Ok : WaveInResult::Failed;
}

WaveInResult PulseWaveInDevice::reset() {
    if (stream_ == nullptr) return WaveInResult::DeviceClosed;
    PulseConnection::Lock lock(connection_);
    if (streamReady()) {
        // Stop the stream and drop what it holds, so a later start begins
        // with fresh audio. Not waited for: the buffers come back all the
        // same, and a server that has stopped answering must not hold the
        // caller. Anything that still arrives finds no buffer to fill.
        PulseConnection::sendOperation(pa_stream_cork(stream_, 1, nullptr, nullptr));
        PulseConnection::sendOperation(pa_stream_flush(stream_, nullptr, nullptr));
    }
    queue_.returnAll(this, callback_);
    return WaveInResult::Ok;
}

WaveInResult PulseWaveInDevice::close() {
    if (queue_.queued() > 0) return WaveInResult::BuffersQueued;
    release();
    return WaveInResult::Ok;
}

void PulseWaveInDevice::release() {
    if (stream_ != nullptr) {
        PulseConnection::Lock lock(connection_);
        closing_ = true;
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        if (pa_stream_get_state(stream_) == PA_STREAM_READY) pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    // The connection itself goes with the device.
}

}  // namespace reviv
