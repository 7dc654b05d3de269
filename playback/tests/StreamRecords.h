#pragma once
// Decoding the stream records the reader writes, for the reader's tests.
#include <cstdint>
#include <vector>

#include "SmfTestFiles.h"
#include "platform/StreamBuffer.h"

namespace reviv::test {

struct StreamRecord {
    uint32_t delta = 0;
    uint32_t streamId = 0;
    uint32_t type = 0;   // top byte of the event word
    uint32_t param = 0;  // low 24 bits
    Bytes bytes;         // long messages only
    bool operator==(const StreamRecord&) const = default;
};
StreamRecord shortRecord(uint32_t delta, uint8_t status, uint8_t data1, uint8_t data2 = 0);
StreamRecord tempoRecord(uint32_t delta, uint32_t tempo);

// Decodes bytesRecorded bytes of records; a malformed buffer fails the test.
std::vector<StreamRecord> decodeRecords(const StreamBuffer& buffer);

}  // namespace reviv::test
