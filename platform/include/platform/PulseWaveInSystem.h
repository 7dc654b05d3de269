#pragma once
// Wave-in devices on the sound server's client protocol (PulseAudio, or
// PipeWire serving it). The devices are the server's sources, monitors of
// outputs included, named by their descriptions; WaveMapperId is the default
// source. The server resamples to the requested format. A missing server
// gives an empty list and WaveInResult::NoServer on open; none is ever spawned.
#include <memory>
#include <string>
#include <vector>

#include "platform/WaveIn.h"

namespace reviv {

class PulseDeviceWatch;

class PulseWaveInSystem : public WaveInSystem {
public:
    PulseWaveInSystem();
    ~PulseWaveInSystem() override;
    // Lists the sources and remembers them: the identifiers given to open()
    // index the most recent list.
    std::vector<WaveInDeviceInfo> devices() override;
    WaveInResult open(int deviceId, const CaptureFormat& format, WaveInCallback* callback,
                  uint32_t flags, std::unique_ptr<WaveInDevice>& device) override;
    // Sources added or removed, and the server leaving or coming back.
    void watchDevices(std::function<void()> changed) override;
    // For WaveInResult::NoServer: no sound server answers, and where it was
    // looked for. For DeviceClosed (a stream that ended): the same when the
    // server is gone, else that the source went away.
    std::string failureCause(WaveInResult result) const override;

private:
    std::vector<std::string> sourceNames_;
    std::unique_ptr<PulseDeviceWatch> watch_;
};

}  // namespace reviv
