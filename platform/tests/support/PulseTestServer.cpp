/*
 * Runs a private pulseaudio server for tests, along with the helper programs that talk to it.
 * start creates a temporary folder once and launches the server through spawn with a null sink and
 * a unix socket in that folder. It then points PULSE_SERVER at the socket and polls until pactl
 * gets an answer. stop kills and reaps the server and removes its socket, while play and
 * waitPlayer run paplay into the sink. The destructor stops the server, restores PULSE_SERVER as
 * the constructor found it and deletes the folder.
 */
#include "PulseTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

// This is the process environment, which spawn copies and filters for each child.
extern char** environ;

namespace reviv::test {

namespace {

// The pointers point into the strings of args, so args must outlive the result and must not be
// resized; the trailing null ends the list as posix_spawn requires.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// Records whether PULSE_SERVER was set, and to what, because start overwrites it for this process.
PulseTestServer::PulseTestServer() {
    if (const char* server = std::getenv("PULSE_SERVER")) {
        hadServer_ = true;
        savedServer_ = server;
    }
}

PulseTestServer::~PulseTestServer() {
    stop();
    if (hadServer_) {
        setenv("PULSE_SERVER", savedServer_.c_str(), 1);
    } else {
        unsetenv("PULSE_SERVER");
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

pid_t PulseTestServer::spawn(const std::vector<std::string>& argsIn, bool quiet) {
    // The copy is mutable because argvOf needs non-const char pointers that stay valid until
    // posix_spawnp returns.
    std::vector<std::string> args = argsIn;
    std::vector<char*> argv = argvOf(args);
    // The child gets a private home and runtime folder so nothing of a user's
    // server (cookie, socket, state) is read or written.
    std::vector<std::string> env;
    // rfind(prefix, 0) == 0 is a prefix test; only the home, runtime and PULSE_ variables are
    // dropped and replaced, and the rest pass through unchanged.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("PULSE_", 0) == 0 ||
            entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + folder_);
    env.push_back("XDG_RUNTIME_DIR=" + folder_);
    env.push_back("PULSE_RUNTIME_PATH=" + folder_);
    env.push_back("PULSE_STATE_PATH=" + folder_);
    env.push_back("PULSE_SERVER=unix:" + socket_);
    std::vector<char*> envp = argvOf(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is named after the program, such as pulseaudio.log or pactl.log in the private
    // folder; appending keeps the output of earlier runs of the same program.
    const std::string log = folder_ + "/" + std::filesystem::path(args[0]).filename().string() + ".log";
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    pid_t pid = -1;
    // posix_spawnp looks the program up on the search path; the pid is meaningful only when the
    // call returns 0, so any failure becomes -1.
    const int error = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

bool PulseTestServer::answers() {
    // The server counts as answering only when pactl info exits normally with status 0; the call
    // blocks until pactl ends.
    const pid_t pactl = spawn({"pactl", "info"}, true);
    if (pactl < 0) return false;
    int status = 0;
    waitpid(pactl, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PulseTestServer::start() {
    // The folder and socket path are made only once, so a start after stop reuses the same socket
    // path and logs.
    if (folder_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "reviv-pulse-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place, so the string itself becomes the
        // folder name.
        if (mkdtemp(pattern.data()) == nullptr) {
            why_ = "cannot create a temporary folder";
            return false;
        }
        folder_ = pattern;
        socket_ = folder_ + "/native";
    }
    pid_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                  "--disable-shm=yes", "--log-target=stderr",
                  std::string("--load=module-null-sink sink_name=") + SinkName +
                      " sink_properties=device.description=RevivTestSink",
                  "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
                 true);
    if (pid_ < 0) {
        why_ = "the pulseaudio program cannot be started";
        return false;
    }
    // This is set before the wait so that pactl and the test process both reach the private
    // socket.
    setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop polls every 50 ms. A server that has already exited fails at once; otherwise
    // success needs both the socket file and an answer from pactl.
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why_ = "the pulseaudio server exited at start (see its log)";
            return false;
        }
        if (access(socket_.c_str(), F_OK) == 0 && answers()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A server that never answered is killed with SIGKILL rather than asked to end.
    stop(true);
    why_ = "the pulseaudio server did not answer within 10 s";
    return false;
}

void PulseTestServer::stop(bool crash) {
    if (pid_ <= 0) return;
    // SIGKILL gives the server no chance to clean up, as in a crash; either way waitpid reaps it
    // before pid_ is cleared.
    kill(pid_, crash ? SIGKILL : SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // Removing the socket file keeps a later start from taking a leftover file as a sign of a
    // ready server.
    unlink(socket_.c_str());
}

pid_t PulseTestServer::play(const std::string& wavPath) {
    // Returns without waiting; the pid is meant for waitPlayer.
    return spawn({"paplay", "--latency-msec=20", std::string("--device=") + SinkName, wavPath}, true);
}

bool PulseTestServer::waitPlayer(pid_t player) {
    if (player < 0) return false;
    int status = 0;
    waitpid(player, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool writeWav(const std::string& path, const std::vector<short>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&out](uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    // Each 16-bit sample takes two bytes. The RIFF size counts everything after its own 8 bytes:
    // the 36 header bytes that follow plus the data.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    // The fields are PCM format 1 and one channel, then byte rate = rate × 2 (44100 Hz gives
    // 88200) and block align 2, as 16-bit mono needs.
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // Each sample goes out little-endian in two's complement through the unsigned cast.
    for (short s : samples) u16(static_cast<uint16_t>(s));
    return static_cast<bool>(out);
}

std::vector<short> renderTones(const std::vector<double>& frequencies, double seconds, int rate,
                               double amplitude, int partials) {
    std::vector<short> samples;
    // The sample count per tone is truncated, so 0.5 s at 44100 Hz gives 22050; the fade is a
    // hundredth of the rate, 10 ms, which is 441 samples at that rate.
    const auto perTone = static_cast<size_t>(seconds * rate);
    const size_t fade = static_cast<size_t>(rate) / 100;
    for (double f : frequencies) {
        for (size_t i = 0; i < perTone; ++i) {
            const double t = static_cast<double>(i) / rate;
            double v = 0;
            double weight = 1;
            double total = 0;
            for (int h = 0; h < partials; ++h, weight /= 2) {
                v += weight * std::sin(2 * std::numbers::pi * f * (h + 1) * t);
                total += weight;
            }
            // Dividing by the summed weights keeps the peak within amplitude; with 4 partials the
            // weights 1, 0.5, 0.25 and 0.125 sum to 1.875.
            double gain = amplitude / total;
            // The ramps are linear: up from 0 over the first fade samples and down over the last
            // fade - 1. A tone shorter than two fades gets both ramps on the same samples.
            if (i < fade) gain *= static_cast<double>(i) / fade;
            if (perTone - i < fade) gain *= static_cast<double>(perTone - i) / fade;
            samples.push_back(static_cast<short>(std::lround(v * gain)));
        }
    }
    return samples;
}

}  // namespace reviv::test
