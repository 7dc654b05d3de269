#include "audio/WaveHeader.h"

#include <algorithm>
#include <cstring>

#include "audio/WaveFile.h"

namespace reviv {

namespace {

uint32_t u32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

struct Chunk {
    bool found = false;
    uint64_t dataOffset = 0;
    uint32_t size = 0;
    // Position just past the chunk and its pad byte.
    uint64_t next() const { return dataOffset + size + (size & 1u); }
};

// Looks for the chunk `id` among the children that start at `from` and lie
// before `end`, stepping over every other chunk with its pad byte.
Chunk findChunk(WaveFile& file, const char (&id)[5], uint64_t from, uint64_t end) {
    uint64_t pos = from;
    while (pos + 8 <= end) {
        uint8_t head[8];
        if (file.readAt(pos, head, 8) != 8) break;
        const uint32_t size = u32(head + 4);
        if (std::memcmp(head, id, 4) == 0) return Chunk{true, pos + 8, size};
        pos += 8 + uint64_t{size} + (size & 1u);
    }
    return Chunk{};
}

}  // namespace

WaveHeader WaveHeader::parse(WaveFile& file) {
    WaveHeader h;
    uint8_t head[12];
    if (file.readAt(0, head, 8) != 8) return h;  // ReadFailed
    const bool isRiff = std::memcmp(head, "RIFF", 4) == 0;
    if (isRiff || std::memcmp(head, "LIST", 4) == 0) {
        if (file.readAt(8, head + 8, 4) != 4) return h;
    }
    h.status = WaveStatus::BadFormat;
    if (!isRiff || std::memcmp(head + 8, "WAVE", 4) != 0) return h;

    // The children of the form lie between its type and its end.
    const uint64_t formEnd = 8 + uint64_t{u32(head + 4)};
    const Chunk fmt = findChunk(file, "fmt ", 12, formEnd);
    if (!fmt.found || fmt.size < 16) return h;
    uint8_t fmtBytes[16];
    if (file.readAt(fmt.dataOffset, fmtBytes, 16) != 16) {
        h.status = WaveStatus::ReadFailed;
        return h;
    }
    h.format = WaveFormat::fromBytes(fmtBytes);
    if (!h.format.supported()) return h;

    const Chunk data = findChunk(file, "data", fmt.next(), formEnd);
    if (!data.found) return h;
    h.dataOffset = data.dataOffset;
    h.dataSize = data.size;
    if (data.size == StreamedDataSize) {
        const uint64_t fileSize = file.size();
        h.dataSize = fileSize > data.dataOffset ? fileSize - data.dataOffset : 0;
        h.sizeToEnd = true;
    }
    h.status = WaveStatus::Ok;
    return h;
}

uint64_t WaveHeader::declaredDataEnd(WaveFile& file) {
    uint8_t head[12];
    if (file.readAt(0, head, 12) != 12) return 0;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return 0;
    const Chunk data = findChunk(file, "data", 12, 8 + uint64_t{u32(head + 4)});
    if (!data.found || data.size == StreamedDataSize) return 0;
    return data.dataOffset + data.size;
}

int32_t WaveHeader::lengthMs() const {
    if (format.avgBytesPerSec == 0) return -1;
    // Rounded dataSize x 1000 / rate, in parts so that no size overflows.
    const uint64_t rate = format.avgBytesPerSec;
    const uint64_t ms = dataSize / rate * 1000 + ((dataSize % rate) * 1000 + rate / 2) / rate;
    return static_cast<int32_t>(std::min<uint64_t>(ms, INT32_MAX));
}

}  // namespace reviv
