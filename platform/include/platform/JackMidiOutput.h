#pragma once
// A JACK client with one MIDI output port, which other JACK clients connect
// to. Messages are queued without waiting and go out at the start of the
// server's next period. Made only where a JACK server takes the client.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace reviv {

class JackMidiOutput {
public:
    // The client and its port, or null when no JACK server takes them.
    static std::unique_ptr<JackMidiOutput> open(const std::string& clientName, const std::string& portName);
    ~JackMidiOutput();
    JackMidiOutput(const JackMidiOutput&) = delete;
    JackMidiOutput& operator=(const JackMidiOutput&) = delete;

    // Queues one message (1 to 3 bytes, or a system exclusive message); one
    // sending thread at a time. A message that does not fit is dropped.
    void send(const uint8_t* bytes, size_t count);
    // False once the server has gone away.
    bool alive() const { return alive_.load(); }

private:
    JackMidiOutput() = default;
    static int process(uint32_t frames, void* self);
    static void shutdown(void* self);

    struct Client;
    std::unique_ptr<Client> client_;
    std::atomic<bool> alive_{true};
};

}  // namespace reviv
