/*
 * Runs a private PulseAudio server for tests. start makes a temporary folder once, spawns
 * pulseaudio in the foreground with a null sink and a unix socket open to anonymous clients, names
 * that socket in PULSE_SERVER and polls until `pactl info` succeeds. Every child, server or client
 * tool, goes through spawn, whose environment keeps it inside that folder. play, playWhole and the
 * pactl helpers drive playback once start has made folder_ and socket_; freeze and stop signal the
 * server, and the destructor stops it, restores PULSE_SERVER and deletes the folder.
 */
#include "testsupport/PulseTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace reviv::test {

namespace {

// The pointers point into args, which must outlive the returned vector; the final null ends the
// list for exec.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

PulseTestServer::PulseTestServer() {
    if (const char* server = std::getenv("PULSE_SERVER")) {
        hadServer_ = true;
        savedServer_ = server;
    }
}

// The server is stopped before its folder, holding socket and logs, is removed.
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

pid_t PulseTestServer::spawn(const std::vector<std::string>& argsIn, bool quiet, const std::string& output) {
    // A copy, because argv needs writable strings that live through the spawn.
    std::vector<std::string> args = argsIn;
    std::vector<char*> argv = argvOf(args);
    // The child gets a private home and runtime folder so nothing of a user's
    // server (cookie, socket, state) is read or written.
    std::vector<std::string> env;
    // Dropping HOME, every PULSE_ entry and XDG_RUNTIME_DIR leaves the values pushed below as the
    // only ones.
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
    // The log is named after the program, e.g. <folder>/pactl.log, and opened for appending, so
    // successive runs share it.
    const std::string log = folder_ + "/" + std::filesystem::path(args[0]).filename().string() + ".log";
    // With an output file, stdout goes there freshly truncated and stderr to the log; when quiet,
    // both go to the log; otherwise both are inherited.
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    } else if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The caller must reap the child; -1 means it did not start.
    return error == 0 ? pid : -1;
}

bool PulseTestServer::answers() {
    // pactl info exits with 0 only when it reached the server.
    const pid_t pactl = spawn({"pactl", "info"}, true);
    if (pactl < 0) return false;
    int status = 0;
    waitpid(pactl, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PulseTestServer::start() {
    // The folder is made once and kept across stop and start, so the socket path stays the same.
    if (folder_.empty()) {
        // mkdtemp replaces the XXXXXX in place.
        std::string pattern = (std::filesystem::temp_directory_path() / "reviv-pulse-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            why_ = "cannot create a temporary folder";
            return false;
        }
        folder_ = pattern;
        socket_ = folder_ + "/native";
    }
    // --daemonize=no keeps the server in the foreground, so pid_ is the server itself and can be
    // signalled and reaped; --exit-idle-time=-1 keeps it running without clients.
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
    // Children get PULSE_SERVER from spawn; this serves clients opened inside this process.
    setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each pass reaps a server that exited, then needs both the socket file and a successful pactl
    // info, 50 ms apart.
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
    // crash sends SIGKILL, so a hung server cannot block the stop.
    stop(true);
    why_ = "the pulseaudio server did not answer within 10 s";
    return false;
}

void PulseTestServer::freeze(bool frozen) {
    // SIGSTOP halts the whole server, so its streams stall until freeze(false).
    if (pid_ > 0) kill(pid_, frozen ? SIGSTOP : SIGCONT);
}

void PulseTestServer::stop(bool crash) {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);  // a frozen server cannot act on SIGTERM
    kill(pid_, crash ? SIGKILL : SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // Removing the socket keeps a later start from taking a stale file for a live server.
    unlink(socket_.c_str());
}

pid_t PulseTestServer::play(const std::string& wavPath) {
    // Returns at once with paplay's pid; waitPlayer waits for it.
    return spawn({"paplay", "--latency-msec=20", std::string("--device=") + SinkName, wavPath}, true);
}

std::string PulseTestServer::pactlOutput(const std::vector<std::string>& args) {
    std::vector<std::string> command{"pactl"};
    command.insert(command.end(), args.begin(), args.end());
    const std::string output = folder_ + "/pactl.out";
    // The output file is overwritten on each call; any failure gives an empty string.
    if (!waitPlayer(spawn(command, true, output))) return {};
    std::ifstream in(output);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool PulseTestServer::playWhole(const std::string& wavPath, int limitMs) {
    // A counter keeps each call's sample name unique.
    const std::string name = "reviv-sample-" + std::to_string(++samples_);
    if (!pactl({"upload-sample", wavPath, name})) return false;
    // The limit runs from after the upload, so uploading does not use it up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    if (!pactl({"play-sample", name, SinkName})) return false;
    // The server plays a sample through a stream of its own, which goes once
    // the sink has taken all of it; the sink may start it late, but never
    // leaves a gap. Then a moment for the monitor to pass the last of it on.
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The sink inputs are listed every 50 ms until the sample's stream is gone or the limit
        // passes.
        ended = pactlOutput({"list", "short", "sink-inputs"}).find("play-memblockq") == std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // The removal's result is ignored; the return says whether playback ended within the limit.
    pactl({"remove-sample", name});
    return ended;
}

bool PulseTestServer::pactl(const std::vector<std::string>& args) {
    std::vector<std::string> command{"pactl"};
    command.insert(command.end(), args.begin(), args.end());
    return waitPlayer(spawn(command, true));
}

bool PulseTestServer::waitPlayer(pid_t player) {
    if (player < 0) return false;
    int status = 0;
    waitpid(player, &status, 0);
    // Only a normal exit with status 0 counts; a child ended by a signal is a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace reviv::test
