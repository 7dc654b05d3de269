#pragma once
// The in-memory MIDI document: a whole Standard MIDI File held as one image,
// its track cursors and its tempo map. It serves the stream player with the
// events of all tracks merged in time order, written as stream records; a
// snapshot of tempo, programs and controllers at any tick; and conversions
// between ticks and milliseconds. The recorder creates it from bytes and
// appends tracks to it.
//
// Contract:
// - Failures are values (SmfResult); nothing is thrown, nothing is shown.
// - Every event of every track is read and validated when the document is
//   indexed, so later reads meet no malformed data. Reads never leave the image.
// - Not thread-safe. The owner calls one operation at a time (the player does so
//   from its own thread or from its completion handler under its busy flag).
// - fillStreamBuffer, writeSeekState, nextEvent and the conversions allocate
//   nothing; only opening and appendTrack allocate.
// - Ticks are unsigned 32-bit: a track whose absolute tick would pass 2^32 - 1 is
//   refused. Conversions round like reviv::mulDiv; results beyond the 32-bit range
//   saturate at 0xFFFFFFFF. A time division of 0 ticks (metrical 0, or 0 ticks per
//   frame) has no timing: every conversion then returns 0.
// - Reading is linear in the events: the tracks are merged through a heap, and
//   the tempo map doubles its capacity when it is full.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/StreamBuffer.h"
#include "playback/SmfEvent.h"
#include "playback/SmfFileInfo.h"
#include "playback/SmfResult.h"
#include "playback/SmfTrack.h"
#include "playback/TempoMapEntry.h"

namespace reviv {

class SmfReader {
public:
    static constexpr uint32_t MaxTracks = 1815;
    static constexpr uint32_t DefaultTempo = 500000;  // microseconds per quarter note
    // The tempo map starts with this many entries and doubles when full.
    static constexpr uint32_t TempoMapInitialCapacity = 16;

    // Seek snapshot layout; every byte 0xFF means "not set".
    static constexpr std::size_t SeekTempoOffset = 0;      // 3 bytes, big-endian
    static constexpr std::size_t SeekProgramOffset = 3;    // 16 channels
    static constexpr std::size_t SeekControllerOffset = 19;  // 16 channels x 120 controllers
    static constexpr std::size_t SeekControllersPerChannel = 120;
    static constexpr std::size_t SeekStateSize = 1939;

    // A limit tick for nextEvent that no event reaches.
    static constexpr uint64_t NoLimit = uint64_t{1} << 32;

    SmfReader(const SmfReader&) = delete;
    SmfReader& operator=(const SmfReader&) = delete;
    SmfReader(SmfReader&&) noexcept = default;
    SmfReader& operator=(SmfReader&&) noexcept = default;
    ~SmfReader() = default;

    // Loads and indexes a file: a plain MIDI file, or the "data" chunk of a RIFF
    // "RMID" form that starts the file. On failure `out` is left empty. The whole
    // path is kept as the name. A document of more than MaxTracks tracks is
    // refused as OutOfMemory, any malformed one as BadFile. The chunk headers
    // are checked against the file before anything else is read, and only the
    // header and the tracks are loaded: bytes after the last track, which the
    // reader ignores, stay on the disk.
    static SmfResult openFile(const std::string& path, std::unique_ptr<SmfReader>& out);
    // Copies the bytes into a new image and indexes it; the name stays empty.
    static SmfResult openMemory(std::span<const uint8_t> bytes, std::unique_ptr<SmfReader>& out);

    // Makes this document one with an extra track holding the bytes (format 0
    // becomes 1). On failure the document is unchanged. On success it is a
    // freshly indexed document, rewound to the start.
    SmfResult appendTrack(std::span<const uint8_t> trackBytes);

    SmfFileInfo fileInfo() const;

    // Writes merged events into the buffer (from bytesRecorded = 0), stopping
    // before the first event at or beyond limitTick. Returns ReadOk when more
    // events remain, EndOfData when there are none left for this run.
    // A limit above 0xFFFFFFFF (NoLimit) lets the last possible tick through.
    SmfResult fillStreamBuffer(StreamBuffer& buffer, uint64_t limitTick);

    // Rewinds, reads up to startTick and writes the tempo, programs and
    // controllers in force there as records of delta 0. OutOfMemory means the
    // buffer was too small (retry with a larger one); EndOfData means startTick
    // lies beyond the last event. Afterwards fillStreamBuffer continues at
    // startTick: the first record's delta counts from startTick.
    SmfResult writeSeekState(uint32_t startTick, StreamBuffer& buffer);

    uint32_t ticksToMs(uint32_t ticks) const;           // ticks limited to lengthTicks first
    uint32_t msToTicks(uint32_t ms) const;              // result limited to lengthTicks
    uint32_t msToTicksUnlimited(uint32_t ms) const;     // extrapolates past the end

    // Rewinds every track to its start; also drops a half-written long message.
    void resetTracks();
    // The merged reader: the next event of all tracks in time order, the earlier
    // track first at equal ticks. LimitReached (nothing consumed) when the next
    // event lies at or beyond limitTick.
    SmfResult nextEvent(uint64_t limitTick, SmfEvent& event);
    // A variable-length quantity of up to `available` bytes. Returns the number of
    // bytes used, or 0 if they did not end the number or its value passes 32 bits.
    static uint32_t readVarLen(const uint8_t* bytes, uint32_t available, uint32_t& value);

    const std::string& name() const { return name_; }
    const uint8_t* image() const { return image_.get(); }
    uint32_t imageSize() const { return imageSize_; }
    uint32_t position() const { return position_; }
    uint32_t lengthTicks() const { return lengthTicks_; }
    uint32_t format() const { return format_; }
    uint32_t trackCount() const { return trackCount_; }
    uint32_t division() const { return division_; }
    bool endOfData() const { return endOfData_; }
    std::span<const SmfTrack> tracks() const { return {tracks_.get(), trackCount_}; }
    std::span<const TempoMapEntry> tempoMap() const { return {tempoMap_.get(), tempoCount_}; }
    uint32_t tempoCount() const { return tempoCount_; }
    uint32_t tempoCapacity() const { return tempoCapacity_; }
    // A long message cut off at the end of a buffer continues in the next fill.
    uint32_t pendingType() const { return pendingType_; }
    uint32_t pendingCount() const { return pendingCount_; }
    const std::array<uint8_t, SeekStateSize>& seekState() const { return seekState_; }

private:
    // The next event of one track, as the merge orders them: by tick, then by
    // track number.
    struct TrackHead {
        uint64_t tick = 0;       // absolute tick of the track's next event
        uint32_t delta = 0;      // its delta-time
        uint32_t deltaBytes = 0; // bytes of the delta-time
        uint32_t track = 0;      // index in tracks_
    };

    SmfReader() = default;
    static SmfResult create(std::unique_ptr<SmfReader>& out);
    SmfResult buildIndex();
    SmfResult addTempo(uint32_t tick, uint32_t tempo);
    // The two halves of nextEvent: the merge puts each track into a heap by
    // the tick of its next event (queueTrack) and takes the earliest out;
    // readTrackEvent decodes that event, once its delta-time has been
    // consumed, and moves the track's cursor past it.
    void queueTrack(uint32_t index);
    SmfResult readTrackEvent(SmfTrack& track, SmfEvent& event);
    SmfResult writeLongData(uint32_t delta, StreamBuffer& buffer);
    uint32_t ticksPerSecond() const;  // frame-based divisions only

    std::string name_;
    std::unique_ptr<uint8_t[]> image_;
    uint32_t imageSize_ = 0;
    uint32_t position_ = 0;
    uint32_t lengthTicks_ = 0;
    uint32_t format_ = 0;
    uint32_t trackCount_ = 0;
    uint32_t division_ = 0;
    bool endOfData_ = false;
    bool insertF0_ = false;
    std::unique_ptr<TempoMapEntry[]> tempoMap_;
    uint32_t tempoCount_ = 0;
    uint32_t tempoCapacity_ = 0;
    uint32_t pendingType_ = 0;   // event word of an unfinished long message; 0 = none
    uint32_t pendingCount_ = 0;  // its bytes still to write
    uint32_t pendingData_ = 0;   // offset of its next byte in the image
    uint32_t recordTick_ = 0;    // tick the next stream record's delta counts from
    std::unique_ptr<SmfTrack[]> tracks_;
    std::unique_ptr<TrackHead[]> heads_;  // heap of the tracks not ended, earliest first
    uint32_t headCount_ = 0;
    bool brokenTrack_ = false;  // a track could not be read on: every read is BadFile
    std::array<uint8_t, SeekStateSize> seekState_{};
};

}  // namespace reviv
