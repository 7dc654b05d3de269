#pragma once
// Decides which of the engine's pitch reports become pitch bend messages,
// per MIDI channel: the channel follows the note that started on it last;
// a message goes out only when its 14-bit value changes and at least
// MinInterval engine samples (10 ms) after the previous one, so that a
// sustained note does not flood the port; and a note never starts bent:
// the channel is centred before its note-on, and the first bend follows
// one interval after the note's first report. Fixed size; the caller
// serialises the calls (the note output, under the detector's lock).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "midi/PitchBendWords.h"

namespace reviv {

class BendLimiter {
public:
    static constexpr uint32_t MinInterval = 110;  // engine samples

    // A note starts on `channel` (-1 for no detected note, as a keyboard
    // note). True when the channel is bent: the caller sends the centre
    // before the note-on.
    bool noteStarting(int channel, int note);
    // The engine's report of `note` on `channel`: the value to send now, if any.
    std::optional<uint32_t> report(int channel, int note, uint32_t value, uint32_t clock);
    // Channels on which a bend is in force, centred here; the caller sends the centres.
    template <typename Send>
    void centreAll(Send&& send) {
        for (std::size_t ch = 0; ch < channels_.size(); ++ch) {
            if (channels_[ch].value != BendCentre) send(static_cast<int>(ch));
            channels_[ch] = Channel{};
        }
    }
    // Every channel as a device that was just opened knows it: centred, following nothing.
    void clear() { channels_.fill(Channel{}); }

private:
    struct Channel {
        uint32_t value = BendCentre;  // the last value sent
        uint32_t clock = 0;           // when it was sent
        int note = -1;                // the note followed
        bool awaitingFirst = true;    // the followed note has not reported yet
    };
    std::array<Channel, 16> channels_{};
};

}  // namespace reviv
