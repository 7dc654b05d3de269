/*
 * Provides test support for audio checks. The server class starts the daemon and sets
 * PULSE_SERVER, so a monitor recorder must be created while such a server is alive and reports ok.
 * The recorder reads mono samples from the null sink's monitor, and the free functions measure a
 * tone's strength, the strongest frequency in a range, or overall level in those samples. Each
 * setup step that fails leaves a reason in error() and ok() false.
 */
#pragma once
// A private sound server for integration tests: PulseAudio with one null sink
// ("reviv_null") and a unix socket in a temporary runtime folder. The process
// points PULSE_SERVER at it for as long as the object lives, so every client
// in the test (libpulse, the synthesizer) reaches this server and no other.
#include <pulse/simple.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace reviv::test {

class NullSinkServer {
public:
    NullSinkServer() {
        // The shell check stops early, before any folder is made, if pulseaudio is not on the
        // PATH.
        if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0) {
            error_ = "pulseaudio is not installed";
            return;
        }
        // mkdtemp replaces the X characters in place, so templ then holds the created path.
        char templ[] = "/tmp/reviv-pulse-XXXXXX";
        if (!::mkdtemp(templ)) {
            error_ = "cannot create a runtime folder";
            return;
        }
        dir_ = templ;
        // Every runtime variable points into dir_, which keeps the daemon's state, pid file and
        // socket there. -D returns once the daemon has started, an exit idle time of -1 keeps it
        // running while idle, and anonymous auth lets clients connect without a cookie.
        const std::string command = "HOME=" + dir_ + " PULSE_RUNTIME_PATH=" + dir_ + " XDG_RUNTIME_DIR=" + dir_ +
                                    " pulseaudio -D -n --exit-idle-time=-1 --use-pid-file=yes"
                                    " --load='module-null-sink sink_name=reviv_null'"
                                    " --load='module-native-protocol-unix auth-anonymous=1 socket=" +
                                    socket() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            error_ = "pulseaudio did not start";
            return;
        }
        // Waits up to 100 × 50 ms = 5 s for the socket to appear.
        for (int i = 0; i < 100 && !std::filesystem::exists(socket()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(socket())) {
            error_ = "pulseaudio opened no socket";
            return;
        }
        ::setenv("PULSE_SERVER", ("unix:" + socket()).c_str(), 1);
        ok_ = true;
    }

    ~NullSinkServer() {
        ::unsetenv("PULSE_SERVER");
        if (dir_.empty()) return;
        pid_t pid = 0;
        // If no pid can be read, pid stays 0 and no signal is sent.
        std::ifstream(dir_ + "/pid") >> pid;
        // After SIGTERM, polls with signal 0 up to 100 × 20 ms = 2 s until the process is gone.
        if (pid > 0 && ::kill(pid, SIGTERM) == 0)
            for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Copies are forbidden because the destructor stops the server and deletes the folder.
    NullSinkServer(const NullSinkServer&) = delete;
    NullSinkServer& operator=(const NullSinkServer&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    std::string socket() const { return dir_ + "/native"; }
    std::string dir_;
    std::string error_;
    bool ok_ = false;
};

// Records what the null sink plays, from its monitor, as mono 16-bit.
class MonitorRecorder {
public:
    static constexpr uint32_t Rate = 48000;

    MonitorRecorder() {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, Rate, 1};
        // The fields set to -1 take the server's defaults. fragsize is 960 bytes, which is 480
        // samples or 10 ms at 48 kHz.
        pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                            static_cast<uint32_t>(-1), 960};
        // With a null server name, libpulse connects to the server named by PULSE_SERVER.
        simple_ = pa_simple_new(nullptr, "reviv-test", PA_STREAM_RECORD, "reviv_null.monitor", "monitor", &spec,
                                nullptr, &attr, nullptr);
    }
    ~MonitorRecorder() {
        if (simple_) pa_simple_free(simple_);
    }
    bool ok() const { return simple_ != nullptr; }

    std::vector<int16_t> record(double seconds) {
        // pa_simple_read blocks until the vector is full. For example, 0.5 s gives 24000 samples,
        // and a failed read returns an empty vector.
        std::vector<int16_t> samples(static_cast<size_t>(seconds * Rate));
        if (pa_simple_read(simple_, samples.data(), samples.size() * sizeof(int16_t), nullptr) < 0) samples.clear();
        return samples;
    }

private:
    pa_simple* simple_ = nullptr;
};

// Magnitude of the component at `hz`, per sample (Goertzel).
inline double toneMagnitude(const std::vector<int16_t>& s, double rate, double hz) {
    // w is the phase step per sample. For example, 1000 Hz at 48000 Hz gives about 0.131 radians.
    const double w = 2 * std::numbers::pi * hz / rate;
    const double coeff = 2 * std::cos(w);
    double q1 = 0, q2 = 0;
    for (int16_t x : s) {
        const double q0 = coeff * q1 - q2 + x;
        q2 = q1;
        q1 = q0;
    }
    // The clamp to zero keeps rounding from passing a negative value to sqrt, and dividing by the
    // sample count makes lengths comparable.
    return std::sqrt(std::max(0.0, q1 * q1 + q2 * q2 - q1 * q2 * coeff)) / static_cast<double>(s.size());
}

// The strongest frequency between lo and hi, in steps of `step` Hz.
inline double dominantFrequency(const std::vector<int16_t>& s, double rate, double lo, double hi, double step = 0.5) {
    // Starting at -1 lets the first frequency win. The strict comparison keeps the lower frequency
    // on a tie.
    double best = lo, bestMagnitude = -1;
    // Each step scans all samples, so 400 to 500 Hz in steps of 0.5 Hz is 201 passes.
    for (double f = lo; f <= hi; f += step)
        if (const double m = toneMagnitude(s, rate, f); m > bestMagnitude) {
            bestMagnitude = m;
            best = f;
        }
    return best;
}

inline double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t x : s) sum += static_cast<double>(x) * x;
    // An empty vector gives 0.
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

}  // namespace reviv::test
