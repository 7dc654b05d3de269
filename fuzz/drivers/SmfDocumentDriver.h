#pragma once
// What the MIDI document fuzzers do with one input: open it from memory and,
// when it is accepted, fill every stream buffer to the end, take seek
// snapshots at a few ticks and convert times. appendTrack is driven the same
// way on a document and a track cut from the input. The regression tests feed
// saved inputs through these same steps.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "platform/StreamBuffer.h"
#include "playback/SmfReader.h"

namespace reviv::fuzz {

// Walks the records of a filled buffer; they must lie inside what was recorded.
inline void checkRecords(const StreamBuffer& buffer) {
    uint32_t at = 0;
    while (at < buffer.bytesRecorded) {
        check(buffer.bytesRecorded - at >= StreamRecordSize, "record cut off");
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k) word |= uint32_t{buffer.data[at + 8 + k]} << (8 * k);
        at += StreamRecordSize;
        if ((word >> 24) == MevtLongMsg) {
            const uint32_t padded = ((word & 0xFFFFFF) + 3) & ~3u;
            check(padded <= buffer.bytesRecorded - at, "long message past the recorded bytes");
            at += padded;
        }
    }
}

// Plays the document from its start to its end through buffers of `capacity`
// bytes, as the player does.
inline void playToTheEnd(SmfReader& reader, uint32_t capacity, std::size_t inputSize) {
    std::vector<uint8_t> storage(capacity);
    StreamBuffer buffer;
    buffer.data = storage.data();
    buffer.capacity = capacity;
    reader.resetTracks();
    const uint32_t length = reader.lengthTicks();
    const uint32_t limit = length == UINT32_MAX ? length : length + 1;
    // Every fill but the last writes at least one record, and no input holds
    // more records than bytes (a long message adds one record per buffer).
    const std::size_t most = 2 * inputSize + 16;
    for (std::size_t fills = 0;; ++fills) {
        check(fills <= most, "filling never ends");
        const SmfResult r = reader.fillStreamBuffer(buffer, limit);
        check(r == SmfResult::ReadOk || r == SmfResult::EndOfData, "an indexed document failed to play");
        check(buffer.bytesRecorded <= capacity, "buffer overrun");
        checkRecords(buffer);
        if (r == SmfResult::EndOfData) break;
        check(buffer.bytesRecorded > 0, "a fill made no progress");
    }
}

inline void exerciseDocument(SmfReader& reader, std::size_t inputSize) {
    const SmfFileInfo info = reader.fileInfo();
    const uint32_t length = reader.lengthTicks();
    check(info.lengthTicks == length, "file info disagrees with the reader");
    check(reader.tempoCount() >= 1 && reader.tempoCount() <= reader.tempoCapacity(), "tempo map out of shape");

    playToTheEnd(reader, 1024, inputSize);
    playToTheEnd(reader, 16, inputSize);

    // The snapshot fits this buffer whatever the document holds.
    std::vector<uint8_t> storage(32768);
    StreamBuffer buffer;
    buffer.data = storage.data();
    buffer.capacity = static_cast<uint32_t>(storage.size());
    for (const uint32_t tick : {0u, 1u, length / 2, length, length + 1}) {
        const SmfResult r = reader.writeSeekState(tick, buffer);
        check(r == SmfResult::ReadOk || r == SmfResult::EndOfData, "seek failed on an indexed document");
        check(r == SmfResult::ReadOk || tick > length || reader.trackCount() == 0, "seek inside the document refused");
        checkRecords(buffer);
    }

    for (const uint32_t v : {0u, 1u, length / 2, length, 0xFFFFFFFFu}) {
        check(reader.msToTicks(v) <= length, "msToTicks past the end");
        (void)reader.ticksToMs(v);
        (void)reader.msToTicksUnlimited(v);
    }
}

inline bool acceptable(SmfResult r) {
    return r == SmfResult::ReadOk || r == SmfResult::BadFile || r == SmfResult::OutOfMemory;
}

inline void exerciseSmfReader(std::span<const uint8_t> bytes) {
    std::unique_ptr<SmfReader> reader;
    const SmfResult r = SmfReader::openMemory(bytes, reader);
    check(acceptable(r), "unexpected open result");
    check((r == SmfResult::ReadOk) == (reader != nullptr), "a reader without success, or none with it");
    if (reader) exerciseDocument(*reader, bytes.size());
}

// The first two bytes say where the document ends and the track begins.
inline void exerciseAppendTrack(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2) return;
    const std::size_t split = std::min<std::size_t>(uint32_t{bytes[0]} << 8 | bytes[1], bytes.size() - 2);
    const std::span<const uint8_t> document = bytes.subspan(2, split);
    const std::span<const uint8_t> track = bytes.subspan(2 + split);

    std::unique_ptr<SmfReader> reader;
    if (SmfReader::openMemory(document, reader) != SmfResult::ReadOk) return;
    const uint32_t tracksBefore = reader->trackCount();
    const uint32_t imageBefore = reader->imageSize();
    const SmfResult r = reader->appendTrack(track);
    check(acceptable(r), "unexpected append result");
    if (r == SmfResult::ReadOk) {
        check(reader->trackCount() == ((tracksBefore + 1) & 0xFFFF), "the track count did not grow");
        check(reader->format() != 0, "an appended document stayed format 0");
    } else {
        check(reader->trackCount() == tracksBefore && reader->imageSize() == imageBefore,
              "a failed append changed the document");
    }
    exerciseDocument(*reader, bytes.size());
}

}  // namespace reviv::fuzz
