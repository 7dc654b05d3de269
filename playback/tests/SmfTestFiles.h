#pragma once
// Small MIDI documents built byte by byte for the reader's tests and benchmarks.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/StreamBuffer.h"

namespace reviv::test {

using Bytes = std::vector<uint8_t>;

Bytes varLen(uint32_t value);
// One track event: the delta as a variable-length number, then the bytes.
Bytes event(uint32_t delta, std::initializer_list<uint8_t> bytes);
Bytes endOfTrack(uint32_t delta = 0);
Bytes tempoEvent(uint32_t delta, uint32_t tempo);
Bytes concat(std::initializer_list<Bytes> parts);

Bytes headerChunk(uint16_t format, uint16_t trackCount, uint16_t division, uint32_t headerLength = 6);
Bytes chunk(const std::string& name, const Bytes& data);
// A whole file; each element of `tracks` is the event bytes of one track.
Bytes smfFile(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks);

// A RIFF "RMID" form: the chunks before, then "data" holding `smf`. Chunk sizes
// are written as given; odd chunks other than the last get their pad byte.
struct RiffChunk {
    std::string name;
    Bytes data;
};
Bytes rmidFile(const std::vector<RiffChunk>& chunks);

// A stream buffer with its own storage.
struct TestBuffer {
    explicit TestBuffer(uint32_t capacity);
    std::vector<uint8_t> storage;
    StreamBuffer buffer;
};

}  // namespace reviv::test
