#pragma once
// A private JACK server for integration tests (jackd with its dummy driver,
// under a name of its own, never the user's server), and a client that
// records the MIDI messages arriving at its input port. start() sets
// JACK_DEFAULT_SERVER for every client in the test process; the destructor
// ends the server and restores it.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace reviv::test {

class JackTestServer {
public:
    JackTestServer();
    ~JackTestServer();
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    // Starts jackd and waits until it takes clients; false (with why())
    // when it cannot be started on this machine.
    bool start();
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::string why_;
    std::string savedServer_;
    bool hadServer_ = false;
    pid_t pid_ = -1;
};

// A JACK client with one MIDI input port, connected to `source` (a port's
// full name, "client:port"); keeps every message that arrives.
class JackMidiListener {
public:
    JackMidiListener();
    ~JackMidiListener();
    JackMidiListener(const JackMidiListener&) = delete;
    JackMidiListener& operator=(const JackMidiListener&) = delete;

    // Opens the client and connects it; false with why() when it cannot.
    bool connect(const std::string& source);
    const std::string& why() const { return why_; }
    // The messages received so far, in order, each as its bytes.
    std::vector<std::vector<uint8_t>> messages();

private:
    static int process(uint32_t frames, void* self);

    struct Client;
    std::unique_ptr<Client> client_;
    std::string why_;
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> messages_;
};

}  // namespace reviv::test
