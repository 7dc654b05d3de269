#pragma once
// Standard MIDI File bytes read back into plain event lists, independently
// of the program's own reader.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace reviv::test {

struct TrackEvent {
    uint32_t tick = 0;  // absolute
    uint8_t status = 0;
    uint8_t data1 = 0;  // meta type for 0xFF
    uint8_t data2 = 0;
    std::vector<uint8_t> params;  // meta and system exclusive data
};

struct ParsedFile {
    bool ok = false;
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;
    std::vector<std::vector<TrackEvent>> tracks;
    std::vector<std::vector<uint8_t>> trackBytes;  // data of each MTrk chunk
};

ParsedFile parseSmf(const std::vector<uint8_t>& bytes);
ParsedFile parseSmf(const uint8_t* bytes, std::size_t size);

}  // namespace reviv::test
