/*
 * Turns the bytes a reader wrote into a StreamBuffer back into StreamRecord values, and builds the
 * records tests expect. Each record is a delta, a stream id and an event word, read in native byte
 * order; the word's top byte is the type and its low 24 bits the param. A long message's bytes
 * follow its record, padded to four, and a record cut short fails the test.
 */
#include "StreamRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace reviv::test {

namespace {

// memcpy reads the word without needing the pointer to be aligned.
uint32_t native32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

StreamRecord shortRecord(uint32_t delta, uint8_t status, uint8_t data1, uint8_t data2) {
    return {delta, 0, MevtShortMsg, uint32_t{status} | uint32_t{data1} << 8 | uint32_t{data2} << 16, {}};
}

StreamRecord tempoRecord(uint32_t delta, uint32_t tempo) { return {delta, 0, MevtTempo, tempo, {}}; }

std::vector<StreamRecord> decodeRecords(const StreamBuffer& buffer) {
    std::vector<StreamRecord> records;
    EXPECT_LE(buffer.bytesRecorded, buffer.capacity);
    // Records and padding keep every length a multiple of four.
    EXPECT_EQ(buffer.bytesRecorded % 4, 0u);
    uint32_t offset = 0;
    while (offset < buffer.bytesRecorded) {
        if (buffer.bytesRecorded - offset < StreamRecordSize) {
            ADD_FAILURE() << "record cut off at " << offset;
            break;
        }
        StreamRecord r;
        const uint8_t* p = buffer.data + offset;
        r.delta = native32(p);
        r.streamId = native32(p + 4);
        const uint32_t word = native32(p + 8);
        r.type = word >> 24;
        r.param = word & 0xFFFFFF;
        offset += StreamRecordSize;
        if (r.type == MevtLongMsg) {
            // Rounds up to four: a param of 5 takes 8 bytes, 1 takes 4, 0 takes none.
            const uint32_t padded = (r.param + 3) & ~3u;
            if (buffer.bytesRecorded - offset < padded) {
                ADD_FAILURE() << "long message overruns the recorded bytes at " << offset;
                break;
            }
            // Only param bytes are kept; the padding is skipped.
            r.bytes.assign(buffer.data + offset, buffer.data + offset + r.param);
            offset += padded;
        }
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace reviv::test
