#pragma once
// A private sound server for integration tests: its own runtime folder and
// socket, a null sink "revivtest" (monitor description "Monitor of
// RevivTestSink"), never the user's server. The test process talks to it through
// PULSE_SERVER, which start() sets and the destructor restores.
#include <sys/types.h>

#include <string>
#include <vector>

namespace reviv::test {

class PulseTestServer {
public:
    static constexpr const char* SinkName = "revivtest";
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
    bool running() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    const std::string& folder() const { return folder_; }

    // Plays a WAV file into the null sink with a small latency; returns the
    // player's process id (waitPlayer waits for it) or -1.
    pid_t play(const std::string& wavPath);
    bool waitPlayer(pid_t player);

private:
    pid_t spawn(const std::vector<std::string>& args, bool quiet);
    bool answers();

    std::string folder_;
    std::string socket_;
    std::string savedServer_;
    bool hadServer_ = false;
    pid_t pid_ = -1;
    std::string why_;
};

// Writes a 16-bit mono WAV file.
bool writeWav(const std::string& path, const std::vector<short>& samples, int rate);

// Renders tones of the given frequencies one after another, each `seconds`
// long, with short fades: the fundamental and `partials` - 1 harmonics of
// halving strength (1 gives pure sines).
std::vector<short> renderTones(const std::vector<double>& frequencies, double seconds, int rate,
                               double amplitude, int partials = 4);

}  // namespace reviv::test
