#pragma once
// Test helpers for Standard MIDI File bytes: building small files and reading
// them back into plain event lists.
#include <cstdint>
#include <string>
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
ParsedFile parseSmf(const uint8_t* bytes, size_t size);

std::vector<uint8_t> u32be(uint32_t v);
// A header chunk followed by one MTrk chunk per track body.
std::vector<uint8_t> smfFile(uint16_t format, uint16_t division, const std::vector<std::vector<uint8_t>>& tracks);
std::vector<uint8_t> readFile(const std::string& path);

}  // namespace reviv::test
