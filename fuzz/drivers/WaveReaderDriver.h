#pragma once
// What the WAV fuzzer does with one input: the bytes become a file in memory
// that the WAV file reader converts, on the calling thread, into a sink that
// checks every sample. The regression tests feed saved inputs the same way.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "audio/ConversionHost.h"
#include "audio/ConversionRecorder.h"
#include "audio/SampleSink.h"
#include "audio/WaveFile.h"
#include "audio/WaveFileReader.h"
#include "audio/WaveHeader.h"

namespace reviv::fuzz {

class CheckingSink : public SampleSink {
public:
    void processSamples(const float* samples, size_t count) override {
        for (size_t k = 0; k < count; ++k) {
            check(std::isfinite(samples[k]) && samples[k] >= -32768.0f && samples[k] <= 32767.0f,
                  "a sample outside the 16-bit scale");
        }
        fed += count;
    }
    void resetFilters() override {}
    void restartCycle() override {}
    uint64_t fed = 0;
};

class CountingRecorder : public ConversionRecorder {
public:
    void startRecording() override { ++started; }
    void finishRecording() override { ++finished; }
    int started = 0;
    int finished = 0;
};

class QuietHost : public ConversionHost {
public:
    void stopCapture() override {}
    void startCapture() override {}
    void inputReset() override {}
    void redrawSpectrum() override {}
    void conversionStateChanged(bool) override {}
    void setLengthMs(int32_t ms) override { check(ms >= 0, "a negative length"); }
    void periodicUpdate() override {}
    void showError(std::string_view) override { ++errors; }
    void postClose() override {}
    int errors = 0;
};

// Runs the worker on the calling thread, so that one input is one run.
class InlineWaveFileReader : public WaveFileReader {
public:
    using WaveFileReader::WaveFileReader;

protected:
    bool launchWorker() override {
        runWorker();
        return true;
    }
};

// The file is one of the WAV layouts the reader takes as they are.
inline bool acceptedWaveLayout(int fd) {
    WaveFile file;
    return file.open("/proc/self/fd/" + std::to_string(fd)) && WaveHeader::parse(file).status == WaveStatus::Ok;
}

inline void exerciseWaveReader(std::span<const uint8_t> bytes) {
    const int fd = ::memfd_create("wave", MFD_CLOEXEC);
    check(fd >= 0, "no file in memory");
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        check(n > 0, "the file in memory was not written");
        written += static_cast<size_t>(n);
    }

    CheckingSink sink;
    CountingRecorder recorder;
    QuietHost host;
    std::atomic<bool> inputActive{false};
    {
        InlineWaveFileReader reader(sink, recorder, host, inputActive);
        check(reader.start("/proc/self/fd/" + std::to_string(fd)) == StartResult::Started, "not started");
        const ConversionOutcome outcome = reader.outcome();
        check(outcome != ConversionOutcome::None && outcome != ConversionOutcome::Aborted, "no ending");
        check(outcome == ConversionOutcome::Completed ? host.errors == 0 : host.errors == 1,
              "an ending with the wrong number of messages");
        if (outcome == ConversionOutcome::BadFormat) check(sink.fed == 0, "samples fed from a bad format");
        // In the WAV layouts read as they are, at least one byte goes into
        // every engine sample. Decoded files may be compressed or resampled up.
        if (acceptedWaveLayout(fd)) check(sink.fed <= bytes.size(), "more samples than bytes");
    }
    check(recorder.started == 1 && recorder.finished == 1, "the recording was not started and finished once");
    check(inputActive.load() == 0, "input left active");
    ::close(fd);
}

}  // namespace reviv::fuzz
