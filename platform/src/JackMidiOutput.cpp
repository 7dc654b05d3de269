/*
 * Provides MIDI output as a JACK client's output port. send runs on the caller's thread and writes
 * each message into a ring buffer with a length prefix. process runs in JACK's process callback
 * once per period and moves complete messages into the port's MIDI buffer, all at frame 0.
 * shutdown clears alive_ when the server goes away; after that send drops messages and the
 * destructor skips deactivation.
 */
#include "platform/JackMidiOutput.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <cstring>

namespace reviv {

namespace {

// 64 KiB holds several thousand short messages while they wait for the next period.
constexpr size_t QueueBytes = 64 * 1024;

}  // namespace

struct JackMidiOutput::Client {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* queue = nullptr;  // each message as its length (2 bytes), then its bytes
};

std::unique_ptr<JackMidiOutput> JackMidiOutput::open(const std::string& clientName, const std::string& portName) {
    std::unique_ptr<JackMidiOutput> out(new JackMidiOutput());
    out->client_ = std::make_unique<Client>();
    Client& c = *out->client_;
    jack_status_t status{};
    c.client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    // Returning nullptr destroys out, and its destructor closes whatever client and queue were
    // already made.
    if (c.client == nullptr) return nullptr;
    c.queue = jack_ringbuffer_create(QueueBytes);
    c.port = jack_port_register(c.client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (c.queue == nullptr || c.port == nullptr) return nullptr;
    // JACK keeps raw pointers to this object, so it must outlive the client, which its destructor
    // closes.
    jack_set_process_callback(c.client, &JackMidiOutput::process, out.get());
    jack_on_shutdown(c.client, &JackMidiOutput::shutdown, out.get());
    if (jack_activate(c.client) != 0) return nullptr;
    return out;
}

JackMidiOutput::~JackMidiOutput() {
    if (!client_) return;
    if (client_->client) {
        if (alive_) jack_deactivate(client_->client);
        jack_client_close(client_->client);
    }
    if (client_->queue) jack_ringbuffer_free(client_->queue);
}

void JackMidiOutput::send(const uint8_t* bytes, size_t count) {
    // Messages over 0xFFFF bytes cannot be described by the 2-byte length and are dropped.
    if (!alive_ || count == 0 || count > 0xFFFF) return;
    jack_ringbuffer_t* queue = client_->queue;
    // A message is written whole or not at all: a 3-byte note needs 5 free bytes, or it is
    // dropped.
    if (jack_ringbuffer_write_space(queue) < count + 2) return;
    // Little-endian length: 300 bytes give {0x2C, 0x01}.
    const uint8_t length[2] = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8)};
    jack_ringbuffer_write(queue, reinterpret_cast<const char*>(length), 2);
    jack_ringbuffer_write(queue, reinterpret_cast<const char*>(bytes), count);
}

int JackMidiOutput::process(uint32_t frames, void* self) {
    Client& c = *static_cast<JackMidiOutput*>(self)->client_;
    void* buffer = jack_port_get_buffer(c.port, frames);
    jack_midi_clear_buffer(buffer);
    uint8_t length[2];
    // peek leaves the length in place, so a message that cannot be placed stays queued whole for
    // the next period.
    while (jack_ringbuffer_peek(c.queue, reinterpret_cast<char*>(length), 2) == 2) {
        const size_t count = static_cast<size_t>(length[0]) | static_cast<size_t>(length[1]) << 8;
        if (jack_ringbuffer_read_space(c.queue) < count + 2) break;  // still being written
        // Every event is stamped at frame offset 0 of the period.
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, count);
        if (event == nullptr) break;  // the period's buffer is full: the rest waits for the next one
        jack_ringbuffer_read_advance(c.queue, 2);
        jack_ringbuffer_read(c.queue, reinterpret_cast<char*>(event), count);
    }
    return 0;
}

void JackMidiOutput::shutdown(void* self) { static_cast<JackMidiOutput*>(self)->alive_ = false; }

}  // namespace reviv
