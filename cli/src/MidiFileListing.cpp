/*
 * Lists what a Standard MIDI File holds, for the inspect command. inspectMidiFile opens the file
 * with the player's SMF reader and prints the header fields, the tempo map and the length. It then
 * has the reader fill one 1024-byte stream buffer after another, and printRecords prints each
 * buffer's records. When the open fails, openFailure checks the file system before it uses the
 * reader result, so a missing, unreadable or folder path is named as such. The return value is 0
 * for a full listing and 1 for any failure, with the reason written to err.
 */
#include "cli/MidiFileListing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <cinttypes>
#include <memory>
#include <vector>

#include "session/PrintableText.h"
#include "playback/SmfReader.h"

namespace reviv::cli {

namespace {

// Gives the names of reader results for messages; a value outside the listed cases gives
// "unknown".
const char* resultName(SmfResult r) {
    switch (r) {
        case SmfResult::ReadOk: return "ReadOk";
        case SmfResult::BadFile: return "BadFile";
        case SmfResult::OutOfMemory: return "OutOfMemory";
        case SmfResult::CannotOpen: return "CannotOpen";
        case SmfResult::EndOfData: return "EndOfData";
        case SmfResult::LimitReached: return "LimitReached";
    }
    return "unknown";
}

// Why a file did not open, as far as the file and the reader tell.
std::string openFailure(const std::string& path, SmfResult result) {
    // Each file-system test returns at its first failure. Only a readable regular file falls
    // through to the reader result, and ReadOk then gives an empty string.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    switch (result) {
        case SmfResult::OutOfMemory:
        case SmfResult::BadFile:
        case SmfResult::EndOfData:
        case SmfResult::LimitReached:
            return "not a MIDI file the player reads (a header or track that is damaged, cut short or past the "
                   "player's limits; reader result " +
                   std::to_string(static_cast<unsigned>(result)) + ", " + resultName(result) + ")";
        case SmfResult::CannotOpen: return "cannot be opened";
        case SmfResult::ReadOk: break;
    }
    return {};
}

// Reads four bytes as a little-endian 32-bit value: the bytes 01 02 00 00 give 0x201.
uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Bytes of a channel message with this status.
int shortLength(uint32_t status) {
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, so two bytes in all;
    // every other status gives three.
    const uint32_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
}

// Prints the records of one filled buffer.
void printRecords(const StreamBuffer& buffer, std::FILE* out) {
    // Each record holds its delta at offset 0 and its event word at offset 8. The event's top byte
    // is its type and its low 24 bits are its parameter. A record that would run past
    // bytesRecorded is not read.
    uint32_t at = 0;
    while (at + StreamRecordSize <= buffer.bytesRecorded) {
        const uint8_t* record = buffer.data + at;
        const uint32_t delta = le32(record);
        const uint32_t event = le32(record + 8);
        const uint32_t type = event >> 24;
        const uint32_t param = event & 0xFFFFFF;
        at += StreamRecordSize;
        if (type == MevtTempo) {
            std::fprintf(out, "%10" PRIu32 "  tempo  %" PRIu32 "\n", delta, param);
        } else if (type == MevtLongMsg) {
            std::fprintf(out, "%10" PRIu32 "  long  ", delta);
            // A long message's param bytes follow the record, and printing stops at bytesRecorded.
            // The skip rounds param up to a multiple of 4, so a 5-byte message moves at on by 8.
            for (uint32_t k = 0; k < param && at + k < buffer.bytesRecorded; ++k)
                std::fprintf(out, " %02X", buffer.data[at + k]);
            std::fputc('\n', out);
            at += (param + 3) & ~3u;
        } else {
            std::fprintf(out, "%10" PRIu32 "  short ", delta);
            // A short message is packed low byte first: param 0x7F3C90 has status 0x90, so three
            // bytes print as 90 3C 7F.
            for (int k = 0; k < shortLength(param & 0xFF); ++k) std::fprintf(out, " %02X", (param >> (8 * k)) & 0xFF);
            std::fputc('\n', out);
        }
    }
}

}  // namespace

int inspectMidiFile(const std::string& path, std::FILE* out, std::FILE* err) {
    std::unique_ptr<SmfReader> reader;
    const SmfResult opened = SmfReader::openFile(path, reader);
    if (opened != SmfResult::ReadOk) {
        std::fprintf(err, "Open of MIDI file failed: %s\n", printable(path).c_str());
        std::fprintf(err, "%s: %s\n", printable(path).c_str(), openFailure(path, opened).c_str());
        return 1;
    }

    std::fprintf(out, "format: %" PRIu32 "\ntracks: %" PRIu32 "\ndivision: %" PRIu32 "\n", reader->format(),
                 reader->trackCount(), reader->division());
    std::fprintf(out, "tempo map:\n");
    for (const TempoMapEntry& e : reader->tempoMap())
        std::fprintf(out, "  tick %" PRIu32 ", %" PRIu32 " ms: %" PRIu32 " us per quarter note\n", e.tick, e.ms,
                     e.tempo);
    std::fprintf(out, "length: %" PRIu32 " ticks, %" PRIu32 " ms\n", reader->lengthTicks(),
                 reader->ticksToMs(reader->lengthTicks()));

    // The player's buffers are 1024 bytes; it plays up to the end tick + 1,
    // which for an end at 0xFFFFFFFF lies past the 32-bit ticks.
    std::vector<uint8_t> storage(1024);
    StreamBuffer buffer;
    buffer.data = storage.data();
    buffer.capacity = static_cast<uint32_t>(storage.size());
    const uint64_t endLimit = uint64_t{reader->lengthTicks()} + 1;
    reader->resetTracks();
    std::fprintf(out, "events (delta, type, bytes):\n");
    for (;;) {
        const SmfResult r = reader->fillStreamBuffer(buffer, endLimit);
        if (r != SmfResult::ReadOk && r != SmfResult::EndOfData) {
            std::fprintf(err, "%s: the events cannot be read (reader result %u, %s)\n", printable(path).c_str(),
                         static_cast<unsigned>(r), resultName(r));
            return 1;
        }
        // The records are printed before the EndOfData test so that the last buffer is listed too.
        printRecords(buffer, out);
        if (r == SmfResult::EndOfData) break;
        if (buffer.bytesRecorded == 0) {  // an event that fits no buffer: never expected
            std::fprintf(err, "reader made no progress\n");
            return 1;
        }
    }
    // A listing that did not reach its reader is no listing.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "revivaruvivodi-convert: inspect: cannot write the listing: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace reviv::cli
