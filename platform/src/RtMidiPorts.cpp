/*
 * Lists MIDI output ports from the ALSA sequencer and JACK through RtMidi and opens them as
 * MidiOutPort objects. list() rebuilds entries_ from each back end found running, keeping every
 * port's raw name and back end. The display names it returns, key() and open() all index into that
 * same entries_, so open needs an earlier list() call and uses its numbering. Back end errors are
 * either caught or routed to keepError, so they turn into result codes rather than exceptions
 * escaping or messages being printed.
 */
#include "platform/RtMidiPorts.h"

#include <rtmidi/RtMidi.h>
#include <string>

#include "platform/MidiBackends.h"
#include "platform/ShortMessage.h"

namespace reviv {

namespace {

constexpr const char* ClientName = "Revivaruvivodi";

// Collects the back end's complaints instead of printing or throwing them.
void keepError(RtMidiError::Type type, const std::string&, void* user) {
    *static_cast<int*>(user) = static_cast<int>(type);
}

// Maps an RtMidi error type to the result open() returns; -1 from a silent failure, or any
// unlisted type, gives Failed.
MidiOutResult openResultFor(int type) {
    switch (type) {
    case RtMidiError::INVALID_PARAMETER:
    case RtMidiError::INVALID_DEVICE: return MidiOutResult::NoSuchDevice;
    case RtMidiError::MEMORY_ERROR: return MidiOutResult::NoMemory;
    case RtMidiError::INVALID_USE: return MidiOutResult::BadParameter;
    case RtMidiError::NO_DEVICES_FOUND: return MidiOutResult::NoPort;
    default: return MidiOutResult::Failed;
    }
}

// Owns one opened RtMidiOut and closes its port when destroyed; send errors are swallowed.
class RtMidiOutPort final : public MidiOutPort {
public:
    explicit RtMidiOutPort(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {
        out_->setErrorCallback(keepError, &lastError_);
    }
    ~RtMidiOutPort() override { out_->closePort(); }

    void sendShort(uint32_t word) override {
        const auto m = unpackShortMessage(word);
        // A word that unpacks to no bytes sends nothing.
        if (m.count > 0) send(m.bytes.data(), static_cast<size_t>(m.count));
    }
    void sendLong(const uint8_t* bytes, size_t count) override {
        if (count > 0) send(bytes, count);
    }
    // Sends All Notes Off (controller 123) and then Reset All Controllers (controller 121) on each
    // of the 16 channels, 32 messages in all.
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
            out_->sendMessage(bytes, count);
        } catch (const RtMidiError&) {
            // A failed send is ignored, as every short message's result is.
        }
    }
    std::unique_ptr<RtMidiOut> out_;
    int lastError_ = -1;
};

}  // namespace

std::string RtMidiPorts::key(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return {};
    const Entry& e = entries_[static_cast<size_t>(index)];
    // The key tags the raw name with its back end, so a JACK port named X gives jack:X; any other
    // back end is labelled alsa.
    return (e.api == static_cast<int>(RtMidi::UNIX_JACK) ? "jack:" : "alsa:") + e.rawName;
}

// Strips a trailing client:port number pair, so "Synth MIDI 1 128:0" becomes "Synth MIDI 1". The
// name stays whole unless the text after the last space is two digit runs joined by a colon, so
// "Port 1" is kept as it is.
std::string RtMidiPorts::displayName(const std::string& rawName) {
    const auto space = rawName.find_last_of(' ');
    if (space == std::string::npos) return rawName;
    const std::string tail = rawName.substr(space + 1);
    const auto colon = tail.find(':');
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (colon == std::string::npos || !digits(tail.substr(0, colon)) || !digits(tail.substr(colon + 1)))
        return rawName;
    return rawName.substr(0, space);
}

std::vector<std::string> RtMidiPorts::list() {
    entries_.clear();
    std::vector<RtMidi::Api> apis;
    // Only back ends detected as present are handed to RtMidi, so an absent sequencer or JACK
    // server is never probed through it.
    if (alsaSequencerPresent()) apis.push_back(RtMidi::LINUX_ALSA);
    if (jackServerRunning()) apis.push_back(RtMidi::UNIX_JACK);
    for (const auto api : apis) {
        try {
            // A client used only for enumeration; it is closed at the end of each iteration.
            RtMidiOut out(api, ClientName);
            int error = -1;
            out.setErrorCallback(keepError, &error);
            const unsigned count = out.getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                std::string name = out.getPortName(i);
                // Unnamed ports are left out, since open() finds ports again by name.
                if (!name.empty()) entries_.push_back({static_cast<int>(api), std::move(name)});
            }
        } catch (const RtMidiError&) {
            // This back end is not usable here; its ports are simply absent.
        }
    }
    std::vector<std::string> names;
    names.reserve(entries_.size());
    // Display names may repeat, so callers must identify a port by its list index, not its name.
    for (const auto& e : entries_) names.push_back(displayName(e.rawName));
    return names;
}

MidiOutResult RtMidiPorts::open(int index, std::unique_ptr<MidiOutPort>& port) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return MidiOutResult::NoSuchDevice;
    const Entry& entry = entries_[static_cast<size_t>(index)];
    try {
        auto out = std::make_unique<RtMidiOut>(static_cast<RtMidi::Api>(entry.api), ClientName);
        int error = -1;
        out->setErrorCallback(keepError, &error);
        // Port numbers shift when clients come and go; the name does not.
        const unsigned count = out->getPortCount();
        // count stands for not found; the loop stops at the first port whose name matches.
        unsigned number = count;
        for (unsigned i = 0; i < count && number == count; ++i)
            if (out->getPortName(i) == entry.rawName) number = i;
        if (number == count) return MidiOutResult::NoSuchDevice;
        out->openPort(number, ClientName);
        // Some failures only reach the error callback instead of being thrown; either that or a
        // port that did not open fails the call, and with error still -1 the result is Failed.
        if (error >= 0 || !out->isPortOpen()) return openResultFor(error);
        port = std::make_unique<RtMidiOutPort>(std::move(out));
        return MidiOutResult::Ok;
    } catch (const RtMidiError& e) {
        return openResultFor(static_cast<int>(e.getType()));
    }
}

}  // namespace reviv
