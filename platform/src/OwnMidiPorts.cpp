#include "platform/OwnMidiPorts.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>

#include "platform/JackMidiOutput.h"
#include "platform/MidiBackends.h"
#include "platform/ShortMessage.h"

namespace reviv {

struct OwnMidiPorts::Port {
    std::string label;
    std::unique_ptr<RtMidiOut> alsa;       // the sequencer client's readable port
    std::unique_ptr<JackMidiOutput> jack;  // the JACK client's output port
    void send(const uint8_t* bytes, size_t count) {
        if (jack) {
            jack->send(bytes, count);
            return;
        }
        try {
            alsa->sendMessage(bytes, count);
        } catch (const RtMidiError&) {
            // A failed send is ignored, as every short message's result is.
        }
    }
};

namespace {

constexpr const char* AlsaLabel = "Revivaruvivodi Converter (ALSA)";
constexpr const char* JackLabel = "Revivaruvivodi Converter (JACK)";

// Collects the back end's complaints instead of printing or throwing them.
void keepError(RtMidiError::Type type, const std::string&, void* user) {
    *static_cast<int*>(user) = static_cast<int>(type);
}

// What the session sends to one of our ports; the port itself stays.
template <class Port>
class OwnPortHandle final : public MidiOutPort {
public:
    explicit OwnPortHandle(Port& port) : port_(port) {}

    void sendShort(uint32_t word) override {
        const auto m = unpackShortMessage(word);
        if (m.count > 0) port_.send(m.bytes.data(), static_cast<size_t>(m.count));
    }
    void sendLong(const uint8_t* bytes, size_t count) override {
        if (count > 0) port_.send(bytes, count);
    }
    void reset() override {
        for (uint8_t ch = 0; ch < 16; ++ch) {
            const uint8_t notesOff[3] = {static_cast<uint8_t>(0xB0 | ch), 123, 0};
            const uint8_t controllersOff[3] = {static_cast<uint8_t>(0xB0 | ch), 121, 0};
            port_.send(notesOff, 3);
            port_.send(controllersOff, 3);
        }
    }

private:
    Port& port_;
};

}  // namespace

OwnMidiPorts::OwnMidiPorts() = default;

OwnMidiPorts::~OwnMidiPorts() = default;

std::vector<std::string> OwnMidiPorts::list() {
    // A JACK server that went away took our port with it.
    std::erase_if(ports_, [](const std::unique_ptr<Port>& p) { return p->jack && !p->jack->alive(); });
    const auto made = [this](const char* label) {
        for (const auto& p : ports_)
            if (p->label == label) return true;
        return false;
    };
    if (!made(AlsaLabel) && alsaSequencerPresent()) {
        try {
            auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, ClientName);
            int error = -1;
            out->setErrorCallback(keepError, &error);
            out->openVirtualPort(PortName);
            if (error < 0) ports_.push_back(std::make_unique<Port>(Port{AlsaLabel, std::move(out), nullptr}));
        } catch (const RtMidiError&) {
            // The sequencer refused a client: our port there is absent.
        }
    }
    if (!made(JackLabel) && jackServerRunning())
        if (auto jack = JackMidiOutput::open(ClientName, PortName))
            ports_.push_back(std::make_unique<Port>(Port{JackLabel, nullptr, std::move(jack)}));
    // ALSA first, then JACK, whichever was made first.
    std::stable_sort(ports_.begin(), ports_.end(),
                     [](const std::unique_ptr<Port>& a, const std::unique_ptr<Port>& b) { return a->alsa && !b->alsa; });
    std::vector<std::string> labels;
    for (const auto& p : ports_) labels.push_back(p->label);
    return labels;
}

MidiOutResult OwnMidiPorts::open(int index, std::unique_ptr<MidiOutPort>& port) {
    if (index < 0 || static_cast<size_t>(index) >= ports_.size()) return MidiOutResult::NoSuchDevice;
    port = std::make_unique<OwnPortHandle<Port>>(*ports_[static_cast<size_t>(index)]);
    return MidiOutResult::Ok;
}

}  // namespace reviv
