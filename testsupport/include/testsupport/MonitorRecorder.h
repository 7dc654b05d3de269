#pragma once
// Records what the private server's null sink plays, from its monitor, as
// mono 16-bit samples at 48000 per second (kept as floats on the 16-bit scale).
#include <cstdint>
#include <vector>

struct pa_simple;

namespace reviv::test {

class MonitorRecorder {
public:
    static constexpr uint32_t Rate = 48000;

    // Connects to the monitor of PulseTestServer's sink through PULSE_SERVER.
    MonitorRecorder();
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    bool ok() const { return simple_ != nullptr; }
    // The next `seconds` of sound; empty when reading failed.
    std::vector<float> record(double seconds);

private:
    pa_simple* simple_ = nullptr;
};

}  // namespace reviv::test
