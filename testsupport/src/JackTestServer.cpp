/*
 * Starts a private JACK server for tests and listens to MIDI on it. JackTestServer::start spawns
 * jackd under the name "revivtest" with the dummy driver, waits first for its socket file and then
 * for the socket to take connections, and only then names it in JACK_DEFAULT_SERVER, so that later
 * clients of this process reach it. The destructor ends the server and restores that variable.
 * JackMidiListener::connect must come after start: it opens a client without starting a server,
 * connects a source port to its MIDI input, and its process callback collects each event's bytes
 * under a mutex until messages() copies them out.
 */
#include "testsupport/JackTestServer.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace reviv::test {

namespace {

// The server's socket is there. A client of this process must not ask
// before: a refused attach leaves the JACK library believing the server
// has exited, for every later client of the process.
bool serverSocketExists(const std::string& name) {
    // Both socket layouts in /dev/shm are checked; for uid 1000 and the name revivtest they are
    // /dev/shm/jack-1000/revivtest/jack_0 and /dev/shm/jack_revivtest_1000_0.
    const std::string uid = std::to_string(::getuid());
    return ::access(("/dev/shm/jack-" + uid + "/" + name + "/jack_0").c_str(), F_OK) == 0 ||
           ::access(("/dev/shm/jack_" + name + "_" + uid + "_0").c_str(), F_OK) == 0;
}

// The server listens on its socket (either server's place for it): a plain
// connection, which is no JACK client, is taken. The socket file comes a
// moment before that.
bool takesConnections(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, which the zeroed address supplies after the
    // copy; a path too long for it counts as not listening.
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // connect succeeds only once the server listens; the socket is closed at once and sends
    // nothing.
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken;
}
bool serverListens(const std::string& name) {
    const std::string uid = std::to_string(::getuid());
    return takesConnections("/dev/shm/jack-" + uid + "/" + name + "/jack_0") ||
           takesConnections("/dev/shm/jack_" + name + "_" + uid + "_0");
}

}  // namespace

JackTestServer::JackTestServer() : name_("revivtest") {
    // The caller's JACK_DEFAULT_SERVER is kept so the destructor can put it back after start has
    // overridden it.
    if (const char* saved = std::getenv("JACK_DEFAULT_SERVER")) {
        hadServer_ = true;
        savedServer_ = saved;
    }
}

JackTestServer::~JackTestServer() {
    // A server that was spawned but failed the later checks in start keeps its pid, so it is ended
    // here as well; waitpid reaps it.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (hadServer_)
        ::setenv("JACK_DEFAULT_SERVER", savedServer_.c_str(), 1);
    else
        ::unsetenv("JACK_DEFAULT_SERVER");
}

bool JackTestServer::start() {
    // jackd's output goes to /tmp/<name>.log, here /tmp/revivtest.log, which the failure messages
    // point to.
    const std::string log = "/tmp/" + name_ + ".log";
    // A socket left by a test server that was killed would look like ours.
    const std::filesystem::path runtime = "/dev/shm/jack-" + std::to_string(::getuid());
    std::error_code ec;
    // Errors are collected in ec and ignored, so a folder that does not exist is no failure.
    std::filesystem::remove_all(runtime / name_, ec);
    // jack1 keeps its metadata database in the folder of the server named
    // "default", whatever this server's name; without it, the server
    // crashes when a client leaves.
    std::filesystem::create_directories(runtime / "default", ec);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ec);
    // No realtime scheduling and the dummy driver at 48000 Hz in periods of 256 frames, so no
    // sound hardware is needed.
    std::vector<std::string> args = {"jackd", "--no-realtime", "-n", name_, "-d", "dummy", "-r", "48000", "-p", "256"};
    std::vector<char*> argv;
    // argv points into the strings of args, which must therefore outlive the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 truncates the log and descriptor 2 appends to it, so both streams share one
    // fresh log per start.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // posix_spawnp searches PATH and returns an error number; the child gets this process's
    // environment.
    const int error = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        pid_ = -1;
        why_ = "jackd cannot be started (is jackd1 installed?)";
        return false;
    }
    // Up to 100 polls 50 ms apart, about 5 s; each poll also reaps a jackd that has already
    // exited, so that failure is reported at once.
    for (int i = 0; i < 100 && !serverSocketExists(name_); ++i) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why_ = "jackd ended at once; see " + log;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!serverSocketExists(name_)) {
        why_ = "jackd did not start within 5 s; see " + log;
        return false;
    }
    // Same 5 s limit; JACK_DEFAULT_SERVER is set only after both waits, so no client of this
    // process asks before the server can answer.
    for (int i = 0; i < 100 && !serverListens(name_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!serverListens(name_)) {
        why_ = "jackd did not listen within 5 s; see " + log;
        return false;
    }
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    return true;
}

// The client and its MIDI input port; both stay null until connect makes them.
struct JackMidiListener::Client {
    jack_client_t* client = nullptr;
    jack_port_t* input = nullptr;
};

JackMidiListener::JackMidiListener() : client_(std::make_unique<Client>()) {}

// Deactivating first stops the process callback before the client and its port go away.
JackMidiListener::~JackMidiListener() {
    if (client_->client) {
        jack_deactivate(client_->client);
        jack_client_close(client_->client);
    }
}

// Runs on JACK's process thread once per period, with the listener passed at registration as self;
// each MIDI event of the period is stored as its own byte vector, in order.
int JackMidiListener::process(uint32_t frames, void* self) {
    auto* listener = static_cast<JackMidiListener*>(self);
    void* buffer = jack_port_get_buffer(listener->client_->input, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    std::lock_guard lock(listener->mutex_);  // a test's client: waiting here is harmless
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        // An event that cannot be read is skipped.
        if (jack_midi_event_get(&event, buffer, i) == 0)
            listener->messages_.emplace_back(event.buffer, event.buffer + event.size);
    }
    return 0;
}

bool JackMidiListener::connect(const std::string& source) {
    jack_status_t status{};
    // JackNoStartServer makes the open fail rather than launch a server; with no server name
    // given, the default named by JACK_DEFAULT_SERVER is used.
    client_->client = jack_client_open("revivlistener", JackNoStartServer, &status);
    if (!client_->client) {
        why_ = "no JACK server takes a client";
        return false;
    }
    client_->input = jack_port_register(client_->client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // The callback must be set before jack_activate for JACK to call it.
    jack_set_process_callback(client_->client, &JackMidiListener::process, this);
    // On failure the client stays open, and the destructor closes it.
    if (!client_->input || jack_activate(client_->client) != 0) {
        why_ = "the listener's port cannot be made";
        return false;
    }
    // JACK may rename a client whose name is taken, so the port name comes from the actual name,
    // such as "revivlistener:in".
    const std::string input = std::string(jack_get_client_name(client_->client)) + ":in";
    if (jack_connect(client_->client, source.c_str(), input.c_str()) != 0) {
        why_ = "no port " + source + " to connect to";
        return false;
    }
    return true;
}

// A copy taken under the lock, so tests can read while the process thread appends; messages are
// never cleared.
std::vector<std::vector<uint8_t>> JackMidiListener::messages() {
    std::lock_guard lock(mutex_);
    return messages_;
}

}  // namespace reviv::test
