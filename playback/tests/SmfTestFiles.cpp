#include "SmfTestFiles.h"

namespace reviv::test {

namespace {

void appendBigEndian(Bytes& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendLittleEndian32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

Bytes varLen(uint32_t value) {
    Bytes out{static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

Bytes event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    Bytes out = varLen(delta);
    out.insert(out.end(), bytes);
    return out;
}

Bytes endOfTrack(uint32_t delta) { return event(delta, {0xFF, 0x2F, 0x00}); }

Bytes tempoEvent(uint32_t delta, uint32_t tempo) {
    return event(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8),
                         static_cast<uint8_t>(tempo)});
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes headerChunk(uint16_t format, uint16_t trackCount, uint16_t division, uint32_t headerLength) {
    Bytes out{'M', 'T', 'h', 'd'};
    appendBigEndian(out, headerLength, 4);
    appendBigEndian(out, format, 2);
    appendBigEndian(out, trackCount, 2);
    appendBigEndian(out, division, 2);
    out.resize(8 + headerLength, 0);
    return out;
}

Bytes chunk(const std::string& name, const Bytes& data) {
    Bytes out(name.begin(), name.end());
    appendBigEndian(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes smfFile(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes out = headerChunk(format, static_cast<uint16_t>(tracks.size()), division);
    for (const Bytes& track : tracks) {
        const Bytes c = chunk("MTrk", track);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

Bytes rmidFile(const std::vector<RiffChunk>& chunks) {
    Bytes body{'R', 'M', 'I', 'D'};
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        body.insert(body.end(), chunks[i].name.begin(), chunks[i].name.end());
        appendLittleEndian32(body, static_cast<uint32_t>(chunks[i].data.size()));
        body.insert(body.end(), chunks[i].data.begin(), chunks[i].data.end());
        if (i + 1 < chunks.size() && chunks[i].data.size() % 2 == 1) body.push_back(0);
    }
    Bytes out{'R', 'I', 'F', 'F'};
    appendLittleEndian32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TestBuffer::TestBuffer(uint32_t capacity) : storage(capacity, 0xCD) {
    buffer.data = storage.data();
    buffer.capacity = capacity;
}

}  // namespace reviv::test
