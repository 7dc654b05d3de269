/*
 * Lays out event records in an owned byte array and points the public StreamBuffer at it, so tests
 * can queue it like a real buffer. Each record is three 32-bit words: delta ticks, a zero, and a
 * word with the event type in its top byte and the parameter below. Long messages follow with
 * their bytes padded to four. Calls append in order, so the caller must keep the total within the
 * capacity given to the constructor.
 */
#pragma once
// Builds a stream buffer of event records for tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/StreamBuffer.h"

namespace reviv {

class StreamBufferBuilder {
public:
    explicit StreamBufferBuilder(uint32_t capacity = 1024) : bytes_(capacity) {
        buffer.data = bytes_.data();
        buffer.capacity = capacity;
    }
    // Copying is deleted because buffer.data points into this object's own bytes_; a copy would
    // still point at the original's storage.
    StreamBufferBuilder(const StreamBufferBuilder&) = delete;
    StreamBufferBuilder& operator=(const StreamBufferBuilder&) = delete;

    // The word must fit in 24 bits, or its top byte would be ORed into the event type.
    StreamBufferBuilder& shortMsg(uint32_t delta, uint32_t word) { return record(delta, MevtShortMsg << 24 | word); }
    StreamBufferBuilder& tempo(uint32_t delta, uint32_t usPerQuarter) {
        return record(delta, MevtTempo << 24 | usPerQuarter);
    }
    StreamBufferBuilder& longMsg(uint32_t delta, std::initializer_list<uint8_t> data) {
        record(delta, MevtLongMsg << 24 | static_cast<uint32_t>(data.size()));
        std::memcpy(bytes_.data() + buffer.bytesRecorded, data.begin(), data.size());
        // Rounds the data length up to a multiple of four, so 3 bytes take 4 and 5 take 8, keeping
        // the next record aligned.
        buffer.bytesRecorded += (static_cast<uint32_t>(data.size()) + 3) & ~3u;
        return *this;
    }

    StreamBuffer buffer;

private:
    StreamBufferBuilder& record(uint32_t delta, uint32_t word) {
        const uint32_t rec[3] = {delta, 0, word};
        std::memcpy(bytes_.data() + buffer.bytesRecorded, rec, sizeof rec);
        buffer.bytesRecorded += StreamRecordSize;
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace reviv
