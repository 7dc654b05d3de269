/*
 * Builds and walks an in-memory index of a MIDI document image. Each opener (openFile, openMemory,
 * appendTrack) fills image_ and imageSize_ on a fresh reader and then calls buildIndex. buildIndex
 * records each MTrk chunk's offset and length, plays the whole document once through nextEvent to
 * collect tempo changes and the length in ticks, and then rewinds. Playback merges the tracks with
 * a heap of TrackHead entries ordered by comesAfter: resetTracks queues each track's first
 * delta-time, and nextEvent pops the earliest, decodes one event with readTrackEvent and requeues
 * that track unless it has ended. A failure while building leaves the caller's reader untouched.
 */
#include "playback/SmfReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "ByteOrder.h"
#include "NoThrowArray.h"
#include "SmfFileImage.h"
#include "TimeScale.h"

namespace reviv {

namespace {

constexpr uint32_t HeaderChunkSize = 8;  // chunk name and length
constexpr uint32_t MinHeaderLength = 6;
// Meta events start with 0xFF followed by a type byte, which the reader keeps in data1.
constexpr uint8_t MetaStatus = 0xFF;
constexpr uint8_t MetaEndOfTrack = 0x2F;
constexpr uint8_t MetaSetTempo = 0x51;

// Data bytes after the status of a channel message.
uint32_t channelDataBytes(uint8_t status) {
    // Program change (0xC) and channel pressure (0xD) carry one data byte; every other channel
    // kind is given two.
    const uint8_t kind = status >> 4;
    return (kind == 0xC || kind == 0xD) ? 1 : 2;
}

// Heap order of the merge: a track's next event comes after another's when it
// lies later, or at the same tick in a later track.
template <class Head>
bool comesAfter(const Head& a, const Head& b) {
    // The std heap functions keep the greatest element in front, so ordering by "comes after" puts
    // the earliest tick at heads_[0], and among equal ticks the lowest track.
    return a.tick != b.tick ? a.tick > b.tick : a.track > b.track;
}

}  // namespace

// nothrow allocation turns a failed new into OutOfMemory instead of an exception.
SmfResult SmfReader::create(std::unique_ptr<SmfReader>& out) {
    out.reset(new (std::nothrow) SmfReader());
    return out ? SmfResult::ReadOk : SmfResult::OutOfMemory;
}

SmfResult SmfReader::openFile(const std::string& path, std::unique_ptr<SmfReader>& out) {
    // out is cleared first, so on any failure the caller holds no reader rather than a half-built
    // one.
    out.reset();
    std::unique_ptr<SmfReader> reader;
    if (const SmfResult r = create(reader); r != SmfResult::ReadOk) return r;
    reader->name_ = path;
    if (const SmfResult r = loadSmfFileImage(path, reader->image_, reader->imageSize_); r != SmfResult::ReadOk) {
        return r;
    }
    if (const SmfResult r = reader->buildIndex(); r != SmfResult::ReadOk) return r;
    out = std::move(reader);
    return SmfResult::ReadOk;
}

SmfResult SmfReader::openMemory(std::span<const uint8_t> bytes, std::unique_ptr<SmfReader>& out) {
    out.reset();
    // imageSize_ is a uint32_t, so larger input is refused as a capacity limit.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) return SmfResult::OutOfMemory;
    std::unique_ptr<SmfReader> reader;
    if (const SmfResult r = create(reader); r != SmfResult::ReadOk) return r;
    reader->image_ = allocateArray<uint8_t>(bytes.size());
    if (!reader->image_) return SmfResult::OutOfMemory;
    // The bytes are copied into the reader's own array, so the caller's span need not outlive the
    // reader.
    std::copy(bytes.begin(), bytes.end(), reader->image_.get());
    reader->imageSize_ = static_cast<uint32_t>(bytes.size());
    if (const SmfResult r = reader->buildIndex(); r != SmfResult::ReadOk) return r;
    out = std::move(reader);
    return SmfResult::ReadOk;
}

SmfResult SmfReader::appendTrack(std::span<const uint8_t> trackBytes) {
    // Bytes after the last track are not carried over.
    const uint64_t oldSize = trackCount_ == 0
        ? uint64_t{imageSize_}
        : uint64_t{tracks_[trackCount_ - 1].dataOffset} + tracks_[trackCount_ - 1].dataLength;
    // For example, a reader whose last track data ends at byte 50, given 10 new bytes, gets 50 + 8
    // + 10 = 68 bytes.
    const uint64_t newSize = oldSize + HeaderChunkSize + trackBytes.size();
    if (trackBytes.size() > std::numeric_limits<uint32_t>::max() || newSize > std::numeric_limits<uint32_t>::max()) {
        return SmfResult::OutOfMemory;
    }

    std::unique_ptr<SmfReader> fresh;
    if (const SmfResult r = create(fresh); r != SmfResult::ReadOk) return r;
    fresh->name_ = name_;
    fresh->image_ = allocateArray<uint8_t>(static_cast<std::size_t>(newSize));
    if (!fresh->image_) return SmfResult::OutOfMemory;
    fresh->imageSize_ = static_cast<uint32_t>(newSize);

    uint8_t* out = fresh->image_.get();
    // The header and the existing tracks are copied unchanged, and the new chunk goes right after
    // the last track.
    std::copy_n(image_.get(), static_cast<std::size_t>(oldSize), out);
    // A format 0 document holds one track, so adding a second makes it format 1. The format is the
    // 16-bit word at byte 8.
    if (format_ == 0) writeBigEndian16(out + 8, 1);
    // The track count at byte 10 gains one; buildIndex then checks the new count like any other.
    writeBigEndian16(out + 10, (trackCount_ + 1) & 0xFFFF);
    uint8_t* chunk = out + oldSize;
    std::memcpy(chunk, "MTrk", 4);
    writeBigEndian32(chunk + 4, static_cast<uint32_t>(trackBytes.size()));
    std::copy(trackBytes.begin(), trackBytes.end(), chunk + HeaderChunkSize);

    // If the rebuilt index fails, for example on a track that runs out before an end-of-track
    // event, this reader is left as it was. Only on success does the fresh reader replace *this.
    if (const SmfResult r = fresh->buildIndex(); r != SmfResult::ReadOk) return r;
    *this = std::move(*fresh);
    return SmfResult::ReadOk;
}

SmfFileInfo SmfReader::fileInfo() const {
    return {trackCount_, format_, division_, lengthTicks_};
}

SmfResult SmfReader::buildIndex() {
    const uint8_t* img = image_.get();
    // The 8-byte chunk header must be present before its length is read.
    if (imageSize_ < HeaderChunkSize || std::memcmp(img, "MThd", 4) != 0) return SmfResult::BadFile;
    const uint32_t headerLength = readBigEndian32(img + 4);
    // A length of at least 6 that also fits the image guarantees that the format, track count and
    // division words read next lie inside it.
    if (headerLength < MinHeaderLength || headerLength > imageSize_ - HeaderChunkSize) return SmfResult::BadFile;
    format_ = readBigEndian16(img + 8);
    trackCount_ = readBigEndian16(img + 10);
    division_ = readBigEndian16(img + 12);

    // More tracks than the reader holds is a capacity limit, not a broken file.
    if (trackCount_ > MaxTracks) return SmfResult::OutOfMemory;
    tracks_ = allocateArray<SmfTrack>(trackCount_);
    heads_ = allocateArray<TrackHead>(trackCount_);
    if (!tracks_ || !heads_) return SmfResult::OutOfMemory;

    // offset stays at or below imageSize_, because each length is checked against what is left, so
    // left never wraps.
    uint32_t offset = HeaderChunkSize + headerLength;
    for (uint32_t i = 0; i < trackCount_; ++i) {
        const uint32_t left = imageSize_ - offset;
        if (left < HeaderChunkSize || std::memcmp(img + offset, "MTrk", 4) != 0) return SmfResult::BadFile;
        const uint32_t length = readBigEndian32(img + offset + 4);
        if (length > left - HeaderChunkSize) return SmfResult::BadFile;
        // Offsets point past the 8-byte MTrk header, at the track's first delta-time.
        tracks_[i].dataOffset = offset + HeaderChunkSize;
        tracks_[i].dataLength = length;
        offset += HeaderChunkSize + length;
    }

    // A full pass from the start: tempo events feed the tempo map, and the final position becomes
    // the document length.
    resetTracks();
    SmfEvent event;
    SmfResult r;
    while ((r = nextEvent(NoLimit, event)) == SmfResult::ReadOk) {
        if (event.status != MetaStatus || event.data1 != MetaSetTempo) continue;
        // A set-tempo event must carry exactly three bytes, the same check the stream writers
        // make.
        if (event.paramLength != 3) return SmfResult::BadFile;
        if (const SmfResult t = addTempo(position_, readBigEndian24(img + event.params)); t != SmfResult::ReadOk) {
            return t;
        }
    }
    // Only running out of events counts as success; a broken track's BadFile, or a tick beyond 32
    // bits, is passed on.
    if (r != SmfResult::EndOfData) return r;
    lengthTicks_ = position_;
    // A document with no tempo event gets DefaultTempo from tick 0, so the time conversions always
    // have an entry.
    if (tempoCount_ == 0) {
        if (const SmfResult t = addTempo(0, DefaultTempo); t != SmfResult::ReadOk) return t;
    }
    // A fresh document reads from its start.
    resetTracks();
    return SmfResult::ReadOk;
}

// Appends one tempo entry and computes its start in milliseconds from the previous entry. On the
// first allocation, a change at a nonzero tick gets a DefaultTempo entry at tick 0 inserted first,
// so the map always begins at tick 0 and ms 0.
SmfResult SmfReader::addTempo(uint32_t tick, uint32_t tempo) {
    const bool firstAllocation = tempoCapacity_ == 0;
    // For example, a first change at tick 480 needs two slots: the default entry and the new one.
    const uint32_t needed = tempoCount_ + ((firstAllocation && tick != 0) ? 2 : 1);
    if (needed > tempoCapacity_) {
        // Doubling keeps indexing linear in the number of tempo changes.
        const uint64_t wanted = std::max<uint64_t>({TempoMapInitialCapacity, needed, uint64_t{tempoCapacity_} * 2});
        // The capacity is clamped so that doubling a uint32_t cannot wrap to a small value.
        const auto capacity = static_cast<uint32_t>(std::min<uint64_t>(wanted, std::numeric_limits<uint32_t>::max()));
        auto grown = allocateArray<TempoMapEntry>(capacity);
        if (!grown) return SmfResult::OutOfMemory;
        std::copy_n(tempoMap_.get(), tempoCount_, grown.get());
        tempoMap_ = std::move(grown);
        tempoCapacity_ = capacity;
        if (firstAllocation && tick != 0) tempoMap_[tempoCount_++] = {0, 0, DefaultTempo};
    }
    TempoMapEntry entry{tick, 0, tempo};
    if (tempoCount_ > 0) {
        const TempoMapEntry& previous = tempoMap_[tempoCount_ - 1];
        // Milliseconds since the previous entry are ticks × tempo / (division × 1000). For
        // example, 96 ticks at tempo 500000 with division 96 give 500 ms. Ticks arrive in
        // nondecreasing order from the merge, so the difference does not wrap.
        const uint32_t span = division_ == 0 ? 0 : scaleTime(tick - previous.tick, previous.tempo, division_ * 1000);
        entry.ms = saturatingAdd(previous.ms, span);
    }
    tempoMap_[tempoCount_++] = entry;
    return SmfResult::ReadOk;
}

void SmfReader::resetTracks() {
    position_ = 0;
    endOfData_ = false;
    recordTick_ = 0;
    pendingType_ = 0;
    pendingCount_ = 0;
    pendingData_ = 0;
    insertF0_ = false;
    brokenTrack_ = false;
    // The heap is emptied before queueTrack refills it with one entry per track.
    headCount_ = 0;
    for (uint32_t i = 0; i < trackCount_; ++i) {
        SmfTrack& t = tracks_[i];
        t.trackTick = 0;
        t.bytesLeft = t.dataLength;
        t.cursor = t.dataOffset;
        t.runningStatus = 0;
        t.ended = false;
        queueTrack(i);
    }
}

// Decodes a variable-length quantity of 7 bits per byte, where a set high bit means more bytes
// follow, reading at most available bytes. It returns the bytes used, or 0 when the data runs out
// or the value would pass 32 bits. For example, 0x81 0x00 gives 128 and 2.
uint32_t SmfReader::readVarLen(const uint8_t* bytes, uint32_t available, uint32_t& value) {
    uint32_t v = 0;
    for (uint32_t used = 0; used < available; ++used) {
        // Checked before shifting: any value above 2^25 - 1 would lose bits on the next shift.
        if (v > (std::numeric_limits<uint32_t>::max() >> 7)) return 0;
        v = v << 7 | (bytes[used] & 0x7F);
        if ((bytes[used] & 0x80) == 0) {
            value = v;
            return used + 1;
        }
    }
    return 0;
}

// Returns the earliest pending event across all tracks. An event at or past limitTick is left
// queued and LimitReached is returned, so a later call with a higher limit resumes there.
SmfResult SmfReader::nextEvent(uint64_t limitTick, SmfEvent& event) {
    // Once the end is reached it stays reached until resetTracks runs.
    if (endOfData_) return SmfResult::EndOfData;
    // A broken track stops the whole merge, and every later call repeats BadFile.
    if (brokenTrack_) return SmfResult::BadFile;
    if (headCount_ == 0) {
        endOfData_ = true;
        return SmfResult::EndOfData;
    }
    const TrackHead head = heads_[0];
    // head.tick is a 64-bit sum of a track tick and a delta; a total past 32 bits cannot become a
    // position.
    if (head.tick > std::numeric_limits<uint32_t>::max()) return SmfResult::BadFile;
    if (head.tick >= limitTick) return SmfResult::LimitReached;
    std::pop_heap(heads_.get(), heads_.get() + headCount_, comesAfter<TrackHead>);
    --headCount_;

    SmfTrack& t = tracks_[head.track];
    // The delta-time bytes measured by queueTrack are consumed now, so the cursor lands on the
    // event itself.
    t.cursor += head.deltaBytes;
    t.bytesLeft -= head.deltaBytes;
    t.trackTick += head.delta;
    // delta is counted from the previous merged event, not within the track. For example, events
    // at tick 100 in track 0 and tick 130 in track 1 give deltas 100 and 30.
    event.delta = t.trackTick - position_;
    position_ = t.trackTick;
    const SmfResult r = readTrackEvent(t, event);
    if (r != SmfResult::ReadOk) {
        brokenTrack_ = true;
        return r;
    }
    // An ended track is not queued again, so bytes after its end-of-track event are never read.
    if (!t.ended) queueTrack(head.track);
    return SmfResult::ReadOk;
}

// Reads a track's next delta-time without consuming it and pushes the track onto the heap at its
// absolute tick.
void SmfReader::queueTrack(uint32_t index) {
    const SmfTrack& t = tracks_[index];
    uint32_t delta = 0;
    const uint32_t used = readVarLen(image_.get() + t.cursor, t.bytesLeft, delta);
    // An unreadable delta-time fails the next read, before any later event.
    if (used == 0) {
        brokenTrack_ = true;
        return;
    }
    // headCount_ never exceeds trackCount_, because each track holds at most one entry in heads_.
    heads_[headCount_++] = TrackHead{uint64_t{t.trackTick} + delta, delta, used, index};
    std::push_heap(heads_.get(), heads_.get() + headCount_, comesAfter<TrackHead>);
}

SmfResult SmfReader::readTrackEvent(SmfTrack& t, SmfEvent& event) {
    // At least three bytes must remain, so p[1] and p[2] below lie inside the track before the
    // event kind is known.
    if (t.bytesLeft < 3) return SmfResult::BadFile;
    event.data2 = 0;
    event.paramLength = 0;
    event.params = 0;

    const uint8_t* p = image_.get() + t.cursor;
    const uint8_t first = p[0];
    uint32_t used = 0;
    // A data byte in first place means running status: the track's last channel status is used
    // again.
    if (first < 0x80) {
        if (t.runningStatus == 0) return SmfResult::BadFile;
        event.status = t.runningStatus;
        event.data1 = first;
        used = 1;
        if (channelDataBytes(event.status) == 2) event.data2 = p[used++];
    } else if (first < 0xF0) {
        t.runningStatus = first;
        event.status = first;
        event.data1 = p[1];
        used = 2;
        if (channelDataBytes(event.status) == 2) event.data2 = p[used++];
    } else {
        // System and meta events cancel running status.
        t.runningStatus = 0;
        event.status = first;
        event.data1 = 0;
        uint32_t statusBytes = 1;
        // Meta events have a type byte before their length; F0 and F7 events have only the length.
        if (first == MetaStatus) {
            event.data1 = p[1];
            statusBytes = 2;
        } else if (first != 0xF0 && first != 0xF7) {
            return SmfResult::BadFile;
        }
        uint32_t length = 0;
        const uint32_t lengthBytes = readVarLen(p + statusBytes, t.bytesLeft - statusBytes, length);
        if (lengthBytes == 0) return SmfResult::BadFile;
        used = statusBytes + lengthBytes;
        if (length > t.bytesLeft - used) return SmfResult::BadFile;
        event.paramLength = length;
        // params is stored as an offset into image_, and callers read the bytes at image_ plus
        // params.
        event.params = t.cursor + used;
        used += length;
        // The end-of-track event is itself returned; t.ended only keeps the track from being
        // queued again.
        if (first == MetaStatus && event.data1 == MetaEndOfTrack) t.ended = true;
    }
    t.cursor += used;
    t.bytesLeft -= used;
    return SmfResult::ReadOk;
}

}  // namespace reviv
