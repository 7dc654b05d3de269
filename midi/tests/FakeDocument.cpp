/*
 * Keeps a Standard MIDI File in memory and maps its ticks to milliseconds for tests. index parses
 * the bytes and builds a tempo map of tick, millisecond and tempo entries from set-tempo events.
 * It commits bytes and map only when parsing succeeds. loadMemory works only from Closed, and
 * addTrack only from Loaded, where it appends an MTrk chunk and re-indexes. Call counters and fail
 * flags let tests watch these calls and force them to fail.
 */
#include "FakeDocument.h"

#include <algorithm>

#include "testsupport/SmfBuilder.h"
#include "testsupport/SmfParser.h"
#include "platform/MulDiv.h"

namespace reviv::test {

namespace {

// A tempo map's scaling; a result beyond the range saturates.
uint32_t scaled(int32_t a, int32_t b, int32_t c) {
    return static_cast<uint32_t>(mulDiv(a, b, c).value_or(-1));
}

}  // namespace

bool FakeDocument::index(const std::vector<uint8_t>& bytes) {
    const ParsedFile f = parseSmf(bytes);
    // A set bit 15 means SMPTE timing, which this map cannot express, and a zero division gives no
    // tick length.
    if (!f.ok || (f.division & 0x8000) != 0 || f.division == 0) return false;
    std::vector<std::pair<uint32_t, uint32_t>> changes;  // tick, tempo
    uint32_t length = 0;
    for (const auto& track : f.tracks) {
        for (const auto& e : track) {
            length = std::max(length, e.tick);
            if (e.status == 0xFF && e.data1 == 0x51 && e.params.size() == 3) {
                changes.emplace_back(e.tick, (e.params[0] << 16) | (e.params[1] << 8) | e.params[2]);
            }
        }
    }
    std::stable_sort(changes.begin(), changes.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Tempo> map;
    // With no tempo at tick 0, the map starts at 500000 µs per quarter note.
    if (changes.empty() || changes.front().first != 0) map.push_back({0, 0, 500000});
    for (const auto& [tick, tempo] : changes) {
        // Milliseconds are ticks times tempo over division·1000: 1000 ticks at division 1000 and
        // tempo 1000000 add 1000 ms to the previous entry.
        const uint32_t ms = map.empty() ? 0
                                        : map.back().ms + scaled(static_cast<int32_t>(tick - map.back().tick),
                                                                static_cast<int32_t>(map.back().tempo),
                                                                f.division * 1000);
        map.push_back({tick, ms, tempo});
    }
    bytes_ = bytes;
    division_ = f.division;
    lengthTicks_ = length;
    tempoMap_ = map;
    return true;
}

bool FakeDocument::loadMemory(const uint8_t* bytes, uint32_t size) {
    ++loadCalls;
    if (state_ != DocumentState::Closed) return false;
    if (failLoad) return false;
    if (!index(std::vector<uint8_t>(bytes, bytes + size))) return false;
    state_ = DocumentState::Loaded;
    return true;
}

bool FakeDocument::addTrack(const uint8_t* bytes, uint32_t size) {
    ++addCalls;
    if (state_ != DocumentState::Loaded) return false;
    if (failAdd) return false;
    std::vector<uint8_t> grown = bytes_;
    // Header bytes 8–9 hold the format and bytes 10–11 the track count, both big-endian.
    if (grown[8] == 0 && grown[9] == 0) grown[9] = 1;  // format 0 becomes 1
    const uint16_t count = static_cast<uint16_t>(((grown[10] << 8) | grown[11]) + 1);
    grown[10] = static_cast<uint8_t>(count >> 8);
    grown[11] = static_cast<uint8_t>(count);
    const Bytes track = smfChunk("MTrk", Bytes(bytes, bytes + size));
    grown.insert(grown.end(), track.begin(), track.end());
    return index(grown);
}

uint32_t FakeDocument::ticksToMs(uint32_t ticks) const {
    ticks = std::min(ticks, lengthTicks_);
    size_t k = 0;
    while (k + 1 < tempoMap_.size() && ticks >= tempoMap_[k + 1].tick) ++k;
    const Tempo& t = tempoMap_[k];
    return t.ms + scaled(static_cast<int32_t>(ticks - t.tick), static_cast<int32_t>(t.tempo), division_ * 1000);
}

uint32_t FakeDocument::msToTicksUnlimited(uint32_t ms) const {
    size_t k = 0;
    while (k + 1 < tempoMap_.size() && ms >= tempoMap_[k + 1].ms) ++k;
    const Tempo& t = tempoMap_[k];
    return t.tick + scaled(static_cast<int32_t>(ms - t.ms), division_ * 1000, static_cast<int32_t>(t.tempo));
}

}  // namespace reviv::test
