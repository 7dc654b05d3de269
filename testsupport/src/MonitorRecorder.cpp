/*
 * Records from the test PulseAudio server's monitor source as mono 16-bit samples at Rate through
 * the simple API; with no server name the library uses its default, which PulseTestServer::start
 * names in PULSE_SERVER. record blocks until the asked length has arrived and returns it as
 * floats, still on the 16-bit scale.
 */
#include "testsupport/MonitorRecorder.h"

#include <pulse/simple.h>

#include "testsupport/PulseTestServer.h"

namespace reviv::test {

MonitorRecorder::MonitorRecorder() {
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16NE, Rate, 1};
    // Small fragments: the recording starts close to the moment it is asked for.
    const pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                              static_cast<uint32_t>(-1), 960};
    // If the stream cannot be made, simple_ stays null and record returns an empty vector.
    simple_ = pa_simple_new(nullptr, "reviv-test", PA_STREAM_RECORD, PulseTestServer::MonitorSource, "monitor",
                            &sampleSpec, nullptr, &attr, nullptr);
}

MonitorRecorder::~MonitorRecorder() {
    if (simple_) pa_simple_free(simple_);
}

std::vector<float> MonitorRecorder::record(double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * Rate));
    // A failed read also gives an empty vector rather than a partial one.
    if (!simple_ || pa_simple_read(simple_, samples.data(), samples.size() * sizeof(int16_t), nullptr) < 0) return {};
    return {samples.begin(), samples.end()};
}

}  // namespace reviv::test
