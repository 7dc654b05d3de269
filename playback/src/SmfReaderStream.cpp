// Writing the merged events and the seek snapshot as stream records.
#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "playback/SmfReader.h"

namespace reviv {

namespace {

// A record is written only while this much room is left, so that a long
// message always gets at least a few of its bytes in.
constexpr uint32_t MinFreeForEvent = 16;

uint32_t freeBytes(const StreamBuffer& buffer) { return buffer.capacity - buffer.bytesRecorded; }

// Each record is three native-order 32-bit words: delta ticks, a zero word, then the event word.
// The caller must make sure that StreamRecordSize bytes are free.
void writeRecord(StreamBuffer& buffer, uint32_t delta, uint32_t eventWord) {
    uint8_t* p = buffer.data + buffer.bytesRecorded;
    writeNative32(p, delta);
    writeNative32(p + 4, 0);
    writeNative32(p + 8, eventWord);
    buffer.bytesRecorded += StreamRecordSize;
}

uint32_t shortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    // The status goes in the low byte, then data1 and data2, with the type in the top byte. For
    // example, 0x90, 60, 64 gives low bytes 0x403C90.
    return MevtShortMsg << 24 | uint32_t{data2} << 16 | uint32_t{data1} << 8 | status;
}

// Only the low 24 bits of the tempo fit beside the type byte.
uint32_t tempoWord(uint32_t tempo) { return MevtTempo << 24 | (tempo & 0xFFFFFF); }

}  // namespace

// Refills the buffer from empty. Long-message bytes left over from the previous buffer are written
// first with a zero delta. It returns EndOfData once the merge is done or limitTick is reached,
// and ReadOk when the buffer filled first.
SmfResult SmfReader::fillStreamBuffer(StreamBuffer& buffer, uint64_t limitTick) {
    buffer.bytesRecorded = 0;
    if (pendingType_ != 0) {
        if (const SmfResult r = writeLongData(0, buffer); r != SmfResult::ReadOk) return r;
    }
    // A continuation that used up the last events ends here without reading further.
    if (endOfData_) return SmfResult::EndOfData;

    SmfEvent event;
    // Stops taking events once fewer than MinFreeForEvent bytes are free; the next event stays
    // queued for the following call.
    while (buffer.capacity >= buffer.bytesRecorded + MinFreeForEvent) {
        const SmfResult r = nextEvent(limitTick, event);
        if (r == SmfResult::LimitReached) {
            // Reaching the limit ends this playback, and later calls return EndOfData until
            // resetTracks runs.
            endOfData_ = true;
            break;
        }
        if (r == SmfResult::EndOfData) break;
        if (r != SmfResult::ReadOk) return r;

        // Events that write nothing (meta events other than tempo) leave
        // recordTick_ behind, so their time carries into the next record.
        const uint32_t delta = position_ - recordTick_;
        // Each channel message becomes one short record.
        if (event.status < 0xF0) {
            writeRecord(buffer, delta, shortMessage(event.status, event.data1, event.data2));
            recordTick_ = position_;
        } else if (event.status == 0xFF) {
            // Tempo is the only meta event streamed; any other meta event writes nothing.
            if (event.data1 != 0x51) continue;
            if (event.paramLength != 3) return SmfResult::BadFile;
            writeRecord(buffer, delta, tempoWord(readBigEndian24(image_.get() + event.params)));
            recordTick_ = position_;
        } else {
            // F0 and F7 events become a long message whose bytes may span several buffers.
            // pendingData_ points into the image, and pendingCount_ counts the bytes still to
            // write.
            pendingType_ = MevtLongMsg << 24;
            pendingCount_ = event.paramLength;
            pendingData_ = event.params;
            if (event.status == 0xF0) {
                // An F0 event's stored bytes follow its status, so the F0 is put back in front,
                // adding one to the count.
                insertF0_ = true;
                ++pendingCount_;
            }
            recordTick_ = position_;
            if (const SmfResult w = writeLongData(delta, buffer); w != SmfResult::ReadOk) return w;
        }
    }
    return endOfData_ ? SmfResult::EndOfData : SmfResult::ReadOk;
}

SmfResult SmfReader::writeLongData(uint32_t delta, StreamBuffer& buffer) {
    // Without MinFreeForEvent bytes free, a call with delta 0 returns ReadOk and leaves the bytes
    // pending, while a call with a nonzero delta returns BadFile.
    if (buffer.capacity < buffer.bytesRecorded + MinFreeForEvent) {
        return delta == 0 ? SmfResult::ReadOk : SmfResult::BadFile;
    }
    // Whole 4-byte units only, so that the padded record stays inside the buffer.
    const uint32_t room = (freeBytes(buffer) - StreamRecordSize) & ~3u;
    // For example, with room for 28 bytes and 30 pending, 28 go now and 2 stay for the next
    // buffer.
    const uint32_t n = std::min(room, pendingCount_);
    // Rounds up to 4: a 5-byte message takes 8.
    const uint32_t padded = (n + 3) & ~3u;
    uint8_t* bytes = buffer.data + buffer.bytesRecorded + StreamRecordSize;
    writeRecord(buffer, delta, (pendingType_ & 0xFF000000u) | n);

    uint32_t copied = n;
    uint8_t* dest = bytes;
    // The F0 counts as one of the n bytes but comes from no image byte, so one fewer is copied and
    // the source offset advances by one less.
    if (insertF0_ && n > 0) {
        *dest++ = 0xF0;
        insertF0_ = false;
        --pendingCount_;
        copied = n - 1;
    }
    std::memcpy(dest, image_.get() + pendingData_, copied);
    // The pad bytes after the message are zeroed.
    std::memset(bytes + n, 0, padded - n);
    pendingData_ += copied;
    pendingCount_ -= copied;
    // Clearing pendingType_ tells fillStreamBuffer that no continuation is due.
    if (pendingCount_ == 0) pendingType_ = 0;
    buffer.bytesRecorded += padded;
    return SmfResult::ReadOk;
}

// Replays the document from its start up to startTick without output. It keeps the last value of
// each controller below SeekControllersPerChannel, each channel's program, and the tempo, then
// writes them as zero-delta records. Slots start at 0xFF, and any slot still holding 0xFF is
// skipped when writing.
SmfResult SmfReader::writeSeekState(uint32_t startTick, StreamBuffer& buffer) {
    buffer.bytesRecorded = 0;
    seekState_.fill(0xFF);
    resetTracks();

    const uint8_t* img = image_.get();
    SmfEvent event;
    SmfResult r;
    while ((r = nextEvent(startTick, event)) == SmfResult::ReadOk) {
        const uint8_t kind = event.status & 0xF0;
        const uint8_t channel = event.status & 0x0F;
        if (kind == 0xB0 && event.data1 < SeekControllersPerChannel) {
            seekState_[SeekControllerOffset + channel * SeekControllersPerChannel + event.data1] = event.data2;
        } else if (kind == 0xC0) {
            seekState_[SeekProgramOffset + channel] = event.data1;
        } else if (event.status == 0xFF && event.data1 == 0x51) {
            if (event.paramLength != 3) return SmfResult::BadFile;
            std::copy_n(img + event.params, 3, seekState_.begin() + SeekTempoOffset);
        }
    }
    // Only stopping at startTick counts as success; a document that ends earlier gives EndOfData,
    // and a broken track gives BadFile.
    if (r != SmfResult::LimitReached) return r;
    // The next record's delta counts from where playback starts, not from the
    // last event before it, so that it sounds at its own tick.
    recordTick_ = startTick;

    auto put = [&buffer](uint32_t eventWord) {
        // A snapshot that does not fit the buffer ends with OutOfMemory.
        if (buffer.capacity < buffer.bytesRecorded + StreamRecordSize) return false;
        writeRecord(buffer, 0, eventWord);
        return true;
    };
    const uint8_t* tempo = seekState_.data() + SeekTempoOffset;
    // The tempo is skipped only when all three of its bytes are still 0xFF.
    if ((tempo[0] & tempo[1] & tempo[2]) != 0xFF && !put(tempoWord(readBigEndian24(tempo)))) {
        return SmfResult::OutOfMemory;
    }
    // Records go out in this order: tempo, then programs, then controllers channel by channel.
    for (uint8_t channel = 0; channel < 16; ++channel) {
        const uint8_t program = seekState_[SeekProgramOffset + channel];
        if (program != 0xFF && !put(shortMessage(0xC0 | channel, program, 0))) return SmfResult::OutOfMemory;
    }
    for (uint8_t channel = 0; channel < 16; ++channel) {
        for (uint8_t controller = 0; controller < SeekControllersPerChannel; ++controller) {
            const uint8_t value = seekState_[SeekControllerOffset + channel * SeekControllersPerChannel + controller];
            if (value != 0xFF && !put(shortMessage(0xB0 | channel, controller, value))) return SmfResult::OutOfMemory;
        }
    }
    return SmfResult::ReadOk;
}

}  // namespace reviv
