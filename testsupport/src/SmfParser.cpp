/*
 * Reads a Standard MIDI File from a byte buffer into a ParsedFile: the 14-byte MThd header fields,
 * then each MTrk chunk's raw bytes and its decoded events. parseSmf walks the chunks in order and
 * hands each track's byte range to parseTrack, which decodes delta times with readVar and keeps
 * the running status; be reads the big-endian header and chunk fields. On malformed input parsing
 * stops and returns the partly filled result without assigning ok. ok is assigned only after every
 * declared track has parsed, as whether the last track ended exactly at the buffer's end.
 */
#include "testsupport/SmfParser.h"

#include <string>

namespace reviv::test {
namespace {

// Big-endian unsigned value of n bytes (n at most 4); e.g. bytes 00 00 00 06 give 6.
uint32_t be(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int k = 0; k < n; ++k) v = (v << 8) | p[k];
    return v;
}

// Decodes a variable-length quantity: seven bits per byte, with the high bit set on every byte but
// the last, so 81 80 00 gives 0x4000. It reads at most 5 bytes and fails when the buffer ends
// first or no byte without the high bit appears. p is advanced past what was read, even on
// failure.
bool readVar(const uint8_t*& p, const uint8_t* end, uint32_t& value) {
    value = 0;
    for (int k = 0; k < 5 && p < end; ++k) {
        const uint8_t b = *p++;
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

bool parseTrack(const uint8_t* p, const uint8_t* end, std::vector<TrackEvent>& out) {
    uint32_t tick = 0;
    uint8_t running = 0;
    while (p < end) {
        uint32_t delta = 0;
        // A delta time must be followed by at least one more byte, either a status or a data byte.
        if (!readVar(p, end, delta) || p >= end) return false;
        tick += delta;
        TrackEvent e;
        e.tick = tick;
        uint8_t b = *p++;
        // A data byte where a status is expected reuses the last channel status (running status),
        // and the byte is stepped back over so it is read again as data1.
        if (b < 0x80) {
            if (running == 0) return false;
            e.status = running;
            --p;
        } else {
            e.status = b;
        }
        // Meta (FF) and sysex (F0, F7) events carry a length-prefixed payload in params and cancel
        // running status; any other system status fails the track.
        if (e.status >= 0xF0) {
            running = 0;
            if (e.status == 0xFF) {
                if (p >= end) return false;
                e.data1 = *p++;
            } else if (e.status != 0xF0 && e.status != 0xF7) {
                return false;
            }
            uint32_t length = 0;
            if (!readVar(p, end, length) || static_cast<uint32_t>(end - p) < length) return false;
            e.params.assign(p, p + length);
            p += length;
            out.push_back(e);
            // End of track (FF 2F) must be the chunk's last event, so trailing bytes after it fail
            // the track.
            if (e.status == 0xFF && e.data1 == 0x2F) return p == end;
            continue;
        }
        running = e.status;
        if (p >= end) return false;
        e.data1 = *p++;
        // Program change (Cn) and channel pressure (Dn) take one data byte; every other channel
        // message takes two.
        const uint8_t kind = e.status >> 4;
        if (kind != 0xC && kind != 0xD) {
            if (p >= end) return false;
            e.data2 = *p++;
        }
        out.push_back(e);
    }
    return false;  // no end of track
}

}  // namespace

ParsedFile parseSmf(const uint8_t* bytes, size_t size) {
    ParsedFile f;
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + size;
    // Rejects a buffer shorter than the header, a wrong chunk id, or a header length other than 6.
    if (size < 14 || std::string(p, p + 4) != "MThd" || be(p + 4, 4) != 6) return f;
    f.format = static_cast<uint16_t>(be(p + 8, 2));
    f.trackCount = static_cast<uint16_t>(be(p + 10, 2));
    f.division = static_cast<uint16_t>(be(p + 12, 2));
    p += 14;
    for (uint16_t t = 0; t < f.trackCount; ++t) {
        if (end - p < 8 || std::string(p, p + 4) != "MTrk") return f;
        const uint32_t length = be(p + 4, 4);
        p += 8;
        // A track length that runs past the buffer stops parsing before that track is stored.
        if (static_cast<uint32_t>(end - p) < length) return f;
        f.trackBytes.emplace_back(p, p + length);
        f.tracks.emplace_back();
        if (!parseTrack(p, p + length, f.tracks.back())) return f;
        p += length;
    }
    f.ok = p == end;
    return f;
}

ParsedFile parseSmf(const std::vector<uint8_t>& bytes) { return parseSmf(bytes.data(), bytes.size()); }

}  // namespace reviv::test
