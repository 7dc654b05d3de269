/*
 * Builds Standard MIDI File bytes for tests. varLen encodes delta times, event, tempoEvent and
 * endOfTrack make single track events, and TrackBuilder appends them in call order until end
 * closes the track. headerChunk, smfChunk and smfFile wrap tracks in MThd and MTrk chunks with
 * big-endian sizes, rmidFile wraps chunks in a little-endian RIFF RMID form, and noteOnWord and
 * noteOffWord pack channel messages into a word.
 */
#include "testsupport/SmfBuilder.h"

namespace reviv::test {

namespace {

void appendBigEndian(Bytes& out, uint32_t value, int bytes) {
    // Most significant byte first, e.g. 0x1E0 in 2 bytes is 01 E0.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendLittleEndian32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

}  // namespace

Bytes varLen(uint32_t value) {
    // Seven bits per byte, most significant group first, the top bit set on every byte but the
    // last: 200 gives 0x81 0x48 and 0 gives 0x00.
    Bytes out{static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) append(out, part);
    return out;
}

Bytes event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    Bytes out = varLen(delta);
    out.insert(out.end(), bytes);
    return out;
}

Bytes endOfTrack(uint32_t delta) { return event(delta, {0xFF, 0x2F, 0x00}); }

Bytes tempoEvent(uint32_t delta, uint32_t usPerQuarter) {
    // The tempo takes three big-endian bytes, so bits above 24 are dropped; 500000 gives 07 A1 20.
    return event(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                         static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
}

TrackBuilder& TrackBuilder::event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    append(bytes_, test::event(delta, bytes));
    return *this;
}

TrackBuilder& TrackBuilder::tempo(uint32_t delta, uint32_t usPerQuarter) {
    append(bytes_, tempoEvent(delta, usPerQuarter));
    return *this;
}

// Returns a copy; the builder keeps its bytes, so a second end appends another end-of-track event.
Bytes TrackBuilder::end(uint32_t delta) {
    append(bytes_, endOfTrack(delta));
    return bytes_;
}

// The chunk body is padded with zeros beyond the six field bytes, or cut inside them when
// headerLength is below 6.
Bytes headerChunk(uint16_t format, uint16_t trackCount, uint16_t division, uint32_t headerLength) {
    Bytes out{'M', 'T', 'h', 'd'};
    appendBigEndian(out, headerLength, 4);
    appendBigEndian(out, format, 2);
    appendBigEndian(out, trackCount, 2);
    appendBigEndian(out, division, 2);
    out.resize(8 + headerLength, 0);
    return out;
}

Bytes smfChunk(const std::string& name, const Bytes& data) {
    Bytes out(name.begin(), name.end());
    appendBigEndian(out, static_cast<uint32_t>(data.size()), 4);
    append(out, data);
    return out;
}

Bytes smfFile(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes out = headerChunk(format, static_cast<uint16_t>(tracks.size()), division);
    for (const Bytes& track : tracks) append(out, smfChunk("MTrk", track));
    return out;
}

Bytes rmidFile(const std::vector<RiffChunk>& chunks) {
    Bytes body{'R', 'M', 'I', 'D'};
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        body.insert(body.end(), chunks[i].name.begin(), chunks[i].name.end());
        appendLittleEndian32(body, static_cast<uint32_t>(chunks[i].data.size()));
        append(body, chunks[i].data);
        // An odd chunk gets a pad byte unless it is the last; the RIFF size counts the whole body
        // from "RMID" on.
        if (i + 1 < chunks.size() && chunks[i].data.size() % 2 == 1) body.push_back(0);
    }
    Bytes out{'R', 'I', 'F', 'F'};
    appendLittleEndian32(out, static_cast<uint32_t>(body.size()));
    append(out, body);
    return out;
}

uint32_t noteOnWord(int key, int channel, int velocity) {
    // Status in the low byte, then key, then velocity; key 60 on channel 0 at velocity 100 gives
    // 0x00643C90.
    return 0x90u | static_cast<uint32_t>(channel) | (static_cast<uint32_t>(key) << 8) |
           (static_cast<uint32_t>(velocity) << 16);
}

uint32_t noteOffWord(int key, int channel) {
    return 0x80u | static_cast<uint32_t>(channel) | (static_cast<uint32_t>(key) << 8);
}

}  // namespace reviv::test
