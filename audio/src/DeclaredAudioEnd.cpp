/*
 * Finds the file offset at which a container's declared audio data ends, for RIFF, RF64,
 * AIFF/AIFC, .snd, caff and the layout whose header matches W64Riff. For most of these it steps
 * over chunk headers until the data chunk; 0 means the end is not declared or was not found.
 * oggPageDamage instead walks every Ogg page from the start, checking each page's checksum and
 * that each logical stream's page sequence has no gap. It describes the first problem it finds in
 * a sentence, or returns empty.
 */
#include "audio/DeclaredAudioEnd.h"

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "audio/WaveFile.h"
#include "audio/WaveHeader.h"

namespace reviv {

namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
uint64_t be64(const uint8_t* p) { return uint64_t{be32(p)} << 32 | be32(p + 4); }
uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint64_t le64(const uint8_t* p) { return uint64_t{le32(p)} | uint64_t{le32(p + 4)} << 32; }

constexpr uint8_t W64Riff[16] = {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr uint8_t W64Data[16] = {'d', 'a', 't', 'a', 0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

// Chunks after `offset`: each a header of `headerBytes` whose size `sizeOf`
// reads, the chunk's bytes after it (`sizeCountsHeader`: the size includes
// the header), aligned to `align`. The end of the chunk `isData` picks, or 0.
template <typename IsData, typename SizeOf>
uint64_t dataChunkEnd(WaveFile& file, uint64_t offset, size_t headerBytes, bool sizeCountsHeader, uint64_t align,
                      IsData isData, SizeOf sizeOf) {
    const uint64_t fileSize = file.size();
    uint8_t header[24];
    // The guard caps the walk at 100000 chunks, and a header that would run past the end of the
    // file stops it; both cases return 0.
    for (int guard = 0; guard < 100000 && offset + headerBytes <= fileSize; ++guard) {
        if (file.readAt(offset, header, headerBytes) != static_cast<int64_t>(headerBytes)) return 0;
        const uint64_t size = sizeOf(header);
        const uint64_t body = sizeCountsHeader ? (size < headerBytes ? 0 : size - headerBytes) : size;
        // A body above half the 64-bit range is refused, so offset + headerBytes + body cannot
        // wrap round.
        if (isData(header)) return body > UINT64_MAX / 2 ? 0 : offset + headerBytes + body;
        if (sizeCountsHeader && size < headerBytes) return 0;  // would never move on
        const uint64_t next = offset + headerBytes + body;
        if (next > UINT64_MAX / 2) return 0;
        // Rounds up to the alignment: a chunk that ends at 13 with align 2 puts the next header at
        // 14.
        offset = (next + align - 1) / align * align;
    }
    return 0;
}

// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected, starting at 0.
uint32_t oggCrc(const uint8_t* data, size_t n, uint32_t crc) {
    // The table is built once, on the first call, and holds each top byte's contribution, so the
    // loop below handles one byte per step.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

}  // namespace

uint64_t declaredAudioEnd(WaveFile& file) {
    uint8_t head[40] = {};
    const int64_t got = file.readAt(0, head, sizeof head);
    // Fewer than 12 bytes cannot hold any of the signatures checked below.
    if (got < 12) return 0;
    if (std::memcmp(head, "RIFF", 4) == 0) return WaveHeader::declaredDataEnd(file);
    if (std::memcmp(head, "RF64", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
        // The sizes are in the "ds64" chunk that follows.
        if (got < 36 || std::memcmp(head + 12, "ds64", 4) != 0) return 0;
        // The 64-bit size read at byte 28 stands in for the 32-bit size field of the "data" chunk
        // in the walk below; every other chunk keeps its own little-endian size.
        const uint64_t dataSize = le64(head + 28);
        return dataChunkEnd(
            file, 12, 8, false, 2, [](const uint8_t* h) { return std::memcmp(h, "data", 4) == 0; },
            [dataSize](const uint8_t* h) { return std::memcmp(h, "data", 4) == 0 ? dataSize : uint64_t{le32(h + 4)}; });
    }
    if (std::memcmp(head, "FORM", 4) == 0 && (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0))
        return dataChunkEnd(
            file, 12, 8, false, 2, [](const uint8_t* h) { return std::memcmp(h, "SSND", 4) == 0; },
            [](const uint8_t* h) { return uint64_t{be32(h + 4)}; });
    if (std::memcmp(head, ".snd", 4) == 0) {
        const uint32_t size = be32(head + 8);
        // The header gives the data offset at byte 4 and the size at byte 8, so offset 24 with
        // size 1000 ends at 1024; an all-ones size is not a real length and gives 0.
        return size == 0xFFFFFFFFu ? 0 : uint64_t{be32(head + 4)} + size;
    }
    // The walk starts at 40, with 24-byte chunk headers whose 64-bit size includes the header, and
    // chunks aligned to 8 bytes.
    if (got >= 40 && std::memcmp(head, W64Riff, 16) == 0)
        return dataChunkEnd(
            file, 40, 24, true, 8, [](const uint8_t* h) { return std::memcmp(h, W64Data, 16) == 0; },
            [](const uint8_t* h) { return le64(h + 16); });
    if (std::memcmp(head, "caff", 4) == 0) {
        // The walk starts after the 8-byte file header; chunk headers are 12 bytes with a
        // big-endian 64-bit size and no padding.
        return dataChunkEnd(
            file, 8, 12, false, 1, [](const uint8_t* h) { return std::memcmp(h, "data", 4) == 0; },
            [](const uint8_t* h) {
                const uint64_t size = be64(h + 4);
                // -1: the data runs to the end of the file.
                return size == UINT64_MAX ? uint64_t{0} : size;
            });
    }
    return 0;
}

std::string oggPageDamage(WaveFile& file) {
    // Holds the 27 bytes of fixed page header plus up to 255 segment lengths, the most that a
    // one-byte count allows.
    uint8_t header[27 + 255];
    if (file.readAt(0, header, 4) != 4 || std::memcmp(header, "OggS", 4) != 0) return {};
    const uint64_t fileSize = file.size();
    std::map<uint32_t, uint32_t> nextSequence;  // per logical stream
    std::vector<uint8_t> body;
    uint64_t offset = 0;
    while (offset < fileSize) {
        const std::string at = "the Ogg page at byte " + std::to_string(offset);
        if (file.readAt(offset, header, 27) != 27) return "the file ends inside " + at;
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0)
            return "the bytes from " + std::to_string(offset) + " on are no Ogg page: the file is damaged there";
        const size_t segments = header[26];
        if (file.readAt(offset + 27, header + 27, segments) != static_cast<int64_t>(segments))
            return "the file ends inside " + at;
        size_t bodySize = 0;
        for (size_t s = 0; s < segments; ++s) bodySize += header[27 + s];
        body.resize(bodySize);
        if (file.readAt(offset + 27 + segments, body.data(), bodySize) != static_cast<int64_t>(bodySize))
            return "the file ends inside " + at;
        const uint32_t stored = le32(header + 22);
        // The checksum is computed with its own field zeroed, first over the header and segment
        // table and then over the body, and is compared with the stored value.
        std::memset(header + 22, 0, 4);
        const uint32_t crc = oggCrc(body.data(), bodySize, oggCrc(header, 27 + segments, 0));
        if (crc != stored) return at + " is damaged (its checksum does not match)";
        const uint32_t serial = le32(header + 14);
        const uint32_t sequence = le32(header + 18);
        const auto expected = nextSequence.find(serial);
        // The first page seen of a stream sets its expected sequence; each later page of that
        // stream must follow the previous one by exactly one.
        if (expected != nextSequence.end() && expected->second != sequence)
            return "pages are missing before " + at + " (page " + std::to_string(sequence) + " follows page " +
                   std::to_string(expected->second - 1) + ")";
        nextSequence[serial] = sequence + 1;
        offset += 27 + segments + bodySize;
    }
    return {};
}

}  // namespace reviv
