#pragma once
// Small MIDI documents for the reader's tests and benchmarks: the shared
// builders, with `chunk` for a chunk of the file, and stream buffers.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/StreamBuffer.h"
#include "testsupport/SmfBuilder.h"

namespace reviv::test {

inline Bytes chunk(const std::string& name, const Bytes& data) { return smfChunk(name, data); }

// A stream buffer with its own storage.
struct TestBuffer {
    explicit TestBuffer(uint32_t capacity);
    std::vector<uint8_t> storage;
    StreamBuffer buffer;
};

}  // namespace reviv::test
