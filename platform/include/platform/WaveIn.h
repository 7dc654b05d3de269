#pragma once
// Wave-in devices: audio capture into caller-owned buffers that circulate
// between the program and the device. Every call answers with a
// WaveInResult; the texts shown for them are chosen by the callers.
//
// Threads: the system and a device's control calls (open, prepare, add, start,
// reset, close) belong to one controlling thread. addBuffer, prepareHeader and
// unprepareHeader may also be called from inside WaveInCallback::bufferDone.
// bufferDone runs on the device's capture thread, or on the controlling thread
// during reset(); never on two threads at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reviv {

// What a wave-in call came to.
enum class WaveInResult {
    Ok,
    Failed,             // for a reason none of the others names
    NoSuchDevice,
    DeviceBusy,         // taken by another program, or refused
    DeviceClosed,       // closed or broken
    NoServer,           // the sound server cannot be reached
    NoMemory,
    BadParameter,
    UnsupportedFormat,
    BuffersQueued,      // buffers are still in the queue
    BufferNotPrepared,
};

// Identifier of the system's default input (the list's "Wave Mapper").
inline constexpr int WaveMapperId = -1;

// Open flag accepted for compatibility with drivers that work synchronously.
inline constexpr uint32_t WaveAllowSync = 0x0002;
// Open flag of our own: deliver the audio in small fragments (for the
// low-latency decision), at the cost of more wakeups.
inline constexpr uint32_t WaveLowLatency = 0x0100;

// Buffer flags.
inline constexpr uint32_t WaveBufferDone = 0x01;
inline constexpr uint32_t WaveBufferPrepared = 0x02;
inline constexpr uint32_t WaveBufferInQueue = 0x10;

inline constexpr uint16_t WaveFormatPcm = 1;

struct CaptureFormat {
    uint16_t formatTag = WaveFormatPcm;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 11025;
    uint32_t avgBytesPerSec = 22050;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;
};

// True for integer PCM of 8 or 16 bits, 1 or 2 channels, with consistent
// block align and byte rate: the formats every backend accepts.
bool isSupportedCaptureFormat(const CaptureFormat& format);

// One capture buffer. The caller owns the memory and keeps it alive while the
// buffer is prepared; `next` belongs to the device.
struct WaveInBuffer {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0;
    uint32_t flags = 0;
    uint32_t loops = 0;
    WaveInBuffer* next = nullptr;
};

struct WaveInDeviceInfo {
    int id;
    std::string name;
    // What names the device on its system for good (the sound server's
    // source name), where descriptions may repeat or change; empty: none.
    std::string key = {};
};

class WaveInDevice;

class WaveInCallback {
public:
    virtual ~WaveInCallback() = default;
    // A buffer is full, or was returned by reset() with what it holds. It has
    // left the queue and is marked done. Must not allocate or block.
    virtual void bufferDone(WaveInDevice* device, WaveInBuffer* buffer) = 0;
    // The device stopped working for good (sound server gone, source removed).
    // Called at most once, on the capture thread; queued buffers stay queued
    // until reset(). Must not call back into the device's control operations.
    virtual void deviceLost(WaveInDevice* device) = 0;
};

class WaveInDevice {
public:
    virtual ~WaveInDevice() = default;
    virtual WaveInResult prepareHeader(WaveInBuffer& buffer) = 0;
    // Fails with BuffersQueued while the buffer is queued.
    virtual WaveInResult unprepareHeader(WaveInBuffer& buffer) = 0;
    // Appends a prepared buffer to the queue; buffers fill in queue order.
    virtual WaveInResult addBuffer(WaveInBuffer& buffer) = 0;
    virtual WaveInResult start() = 0;
    // Stops capture and returns every queued buffer through bufferDone, in
    // order, on the calling thread.
    virtual WaveInResult reset() = 0;
    // Fails with BuffersQueued while buffers are queued; on success the
    // device may be destroyed.
    virtual WaveInResult close() = 0;
};

class WaveInSystem {
public:
    virtual ~WaveInSystem() = default;
    // The capture devices in device order; identifiers are 0, 1, ...
    // An unreachable system gives an empty list.
    virtual std::vector<WaveInDeviceInfo> devices() = 0;
    // Opens device `deviceId` (or WaveMapperId); on success `device` holds it
    // and Ok is returned. `callback` must outlive the device.
    virtual WaveInResult open(int deviceId, const CaptureFormat& format, WaveInCallback* callback,
                          uint32_t flags, std::unique_ptr<WaveInDevice>& device) = 0;
    // From now on calls `changed`, on a thread of the system's own, whenever
    // devices may have come or gone; an empty function ends the watch (it
    // returns once no call is under way). A system that cannot tell never calls.
    virtual void watchDevices(std::function<void()> changed) { (void)changed; }
    // What lies behind a failed open's `result` on this system, in a line for
    // the user (which server was tried and how it answered); empty when the
    // result says it all. DeviceClosed asks about a device that stopped
    // working while it captured.
    virtual std::string failureCause(WaveInResult result) const {
        (void)result;
        return {};
    }
};

}  // namespace reviv
