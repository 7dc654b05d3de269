#include "platform/OwnMidiPorts.h"

#include <rtmidi/RtMidi.h>

#include "platform/MidiBackends.h"
#include "platform/ShortMessage.h"

namespace reviv {

struct OwnMidiPorts::Port {
    RtMidi::Api api;
    std::string label;
    std::unique_ptr<RtMidiOut> out;
};

namespace {

// Collects the back end's complaints instead of printing or throwing them.
void keepError(RtMidiError::Type type, const std::string&, void* user) {
    *static_cast<int*>(user) = static_cast<int>(type);
}

// What the session sends to one of our ports. Sends go straight to the
// back end, which queues them without waiting (ALSA's output buffer, JACK's
// ring buffer read in its process callback).
class OwnPortHandle final : public MidiOutPort {
public:
    explicit OwnPortHandle(RtMidiOut& out) : out_(out) {}

    void sendShort(uint32_t word) override {
        const auto m = unpackShortMessage(word);
        if (m.count > 0) send(m.bytes.data(), static_cast<size_t>(m.count));
    }
    void sendLong(const uint8_t* bytes, size_t count) override {
        if (count > 0) send(bytes, count);
    }
    void reset() override {
        for (uint8_t ch = 0; ch < 16; ++ch) {
            const uint8_t notesOff[3] = {static_cast<uint8_t>(0xB0 | ch), 123, 0};
            const uint8_t controllersOff[3] = {static_cast<uint8_t>(0xB0 | ch), 121, 0};
            send(notesOff, 3);
            send(controllersOff, 3);
        }
    }

private:
    void send(const uint8_t* bytes, size_t count) {
        try {
            out_.sendMessage(bytes, count);
        } catch (const RtMidiError&) {
            // A failed send is ignored, as every short message's result is.
        }
    }
    RtMidiOut& out_;
};

}  // namespace

OwnMidiPorts::OwnMidiPorts() = default;

OwnMidiPorts::~OwnMidiPorts() = default;

std::vector<std::string> OwnMidiPorts::list() {
    const struct {
        RtMidi::Api api;
        bool present;
        const char* label;
    } systems[] = {
        {RtMidi::LINUX_ALSA, alsaSequencerPresent(), "Revivaruvivodi Converter (ALSA)"},
        {RtMidi::UNIX_JACK, jackServerRunning(), "Revivaruvivodi Converter (JACK)"},
    };
    for (const auto& system : systems) {
        bool made = false;
        for (const auto& p : ports_) made = made || p->api == system.api;
        if (made || !system.present) continue;
        try {
            auto out = std::make_unique<RtMidiOut>(system.api, ClientName);
            int error = -1;
            out->setErrorCallback(keepError, &error);
            out->openVirtualPort(PortName);
            if (error < 0) ports_.push_back(std::make_unique<Port>(Port{system.api, system.label, std::move(out)}));
        } catch (const RtMidiError&) {
            // The system refused a client: our port there is absent.
        }
    }
    std::vector<std::string> labels;
    for (const auto& p : ports_) labels.push_back(p->label);
    return labels;
}

uint32_t OwnMidiPorts::open(int index, std::unique_ptr<MidiOutPort>& port) {
    if (index < 0 || static_cast<size_t>(index) >= ports_.size()) return 2;
    port = std::make_unique<OwnPortHandle>(*ports_[static_cast<size_t>(index)]->out);
    return 0;
}

}  // namespace reviv
