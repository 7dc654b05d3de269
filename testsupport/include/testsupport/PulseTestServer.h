#pragma once
// A private sound server for integration tests: its own runtime folder and
// socket, a null sink "revivtest" (its monitor source "revivtest.monitor",
// described as "Monitor of RevivTestSink"), never the user's server. Every
// client in the test process (libpulse, the synthesizer) reaches it through
// PULSE_SERVER, which start() sets and the destructor restores; the null sink
// is the server's only sink, so whatever plays ends up there.
#include <sys/types.h>

#include <string>
#include <vector>

namespace reviv::test {

class PulseTestServer {
public:
    static constexpr const char* SinkName = "revivtest";
    static constexpr const char* MonitorSource = "revivtest.monitor";
    static constexpr const char* MonitorDescription = "Monitor of RevivTestSink";

    PulseTestServer();
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    // Starts the server and waits until it answers; false (with why())
    // when it cannot be started on this machine.
    bool start();
    // Ends the server: politely, or with SIGKILL as a crash would.
    void stop(bool crash = false);
    // Stops the server's process where it is (SIGSTOP), or lets it go on:
    // a server that no longer answers but keeps its connections.
    void freeze(bool frozen);
    bool running() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    const std::string& folder() const { return folder_; }

    // Plays a WAV file into the null sink with a small latency; returns the
    // player's process id (waitPlayer waits for it) or -1. A client stream:
    // on a busy machine the player may fall behind and leave gaps.
    pid_t play(const std::string& wavPath);
    // Plays a WAV file from the server's own memory (uploaded as a sample
    // first), so that no client can starve it, and returns once all of it
    // has reached the sink; false when the server refused it or it did not
    // end within `limitMs`.
    bool playWhole(const std::string& wavPath, int limitMs = 30000);
    // Runs pactl with `args` against the server and waits for it; true when it succeeded.
    bool pactl(const std::vector<std::string>& args);
    bool waitPlayer(pid_t player);

private:
    pid_t spawn(const std::vector<std::string>& args, bool quiet, const std::string& output = {});
    // What pactl with `args` printed; empty when it failed.
    std::string pactlOutput(const std::vector<std::string>& args);
    bool answers();

    std::string folder_;
    std::string socket_;
    std::string savedServer_;
    bool hadServer_ = false;
    pid_t pid_ = -1;
    int samples_ = 0;
    std::string why_;
};

}  // namespace reviv::test
