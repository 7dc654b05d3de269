#pragma once
// Small MIDI files built in code for the player's tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace reviv {

class TrackBuilder {
public:
    // One event: its delta time, then its bytes as in the file.
    TrackBuilder& event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
        varLen(delta);
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    TrackBuilder& tempo(uint32_t delta, uint32_t usPerQuarter) {
        return event(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                             static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
    }
    // Ends the track and gives its bytes.
    std::vector<uint8_t> end(uint32_t delta = 0) {
        event(delta, {0xFF, 0x2F, 0x00});
        return bytes_;
    }

private:
    void varLen(uint32_t v) {
        uint8_t tmp[5];
        int n = 0;
        do {
            tmp[n++] = static_cast<uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v != 0);
        while (n-- > 0) bytes_.push_back(static_cast<uint8_t>(tmp[n] | (n > 0 ? 0x80 : 0)));
    }
    std::vector<uint8_t> bytes_;
};

inline void putBigEndian(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> midiFile(uint16_t format, uint16_t division,
                                     const std::vector<std::vector<uint8_t>>& tracks) {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    putBigEndian(out, format, 2);
    putBigEndian(out, static_cast<uint32_t>(tracks.size()), 2);
    putBigEndian(out, division, 2);
    for (const auto& t : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        putBigEndian(out, static_cast<uint32_t>(t.size()), 4);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// A track of `notes` notes on channel 0, one every `spacing` ticks, each
// sounding for half the spacing.
inline std::vector<uint8_t> noteTrack(int notes, uint32_t spacing = 96) {
    TrackBuilder t;
    for (int i = 0; i < notes; ++i) {
        const auto key = static_cast<uint8_t>(40 + i % 40);
        t.event(i == 0 ? 0 : spacing - spacing / 2, {0x90, key, 0x40});
        t.event(spacing / 2, {0x80, key, 0x00});
    }
    return t.end();
}

}  // namespace reviv
