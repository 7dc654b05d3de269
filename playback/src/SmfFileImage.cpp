/*
 * Loads a MIDI document's bytes from a path into a heap array, reporting failures as SmfResult
 * values rather than exceptions. loadSmfFileImage first checks that the path is a regular file and
 * takes its size. locateImage then finds where the document lies: the whole file, or the data
 * chunk of an RMID form. declaredSize walks the MThd and MTrk chunk headers straight from the file
 * to learn how many bytes the header and tracks take. Only then is that many bytes allocated and
 * read in one go. Each helper reads through readAt, which seeks to an absolute offset every time,
 * so none of them depends on where another left the file position.
 */
#include "SmfFileImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "ByteOrder.h"
#include "NoThrowArray.h"
#include "playback/SmfReader.h"

namespace reviv {

namespace {

// Deleter so that the File handle closes the stream on every return path of loadSmfFileImage.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads exactly count bytes at an absolute offset. It returns false when the offset does not fit
// fseek's long, when the seek fails, or when the file ends early, so a short read is never taken
// as data.
bool readAt(std::FILE* f, uint64_t offset, uint8_t* dest, std::size_t count) {
    if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(dest, 1, count, f) == count;
}

// Byte range of the document within the file. size starts as the whole file and is later narrowed
// to the declared header plus tracks.
struct ImageSpan {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// Where the document lies in a file of fileSize bytes.
SmfResult locateImage(std::FILE* f, uint64_t fileSize, ImageSpan& span) {
    // Defaults to the whole file, which every non-RMID exit below keeps.
    span = {0, fileSize};
    uint8_t riff[12];
    if (fileSize < sizeof riff || !readAt(f, 0, riff, sizeof riff)) return SmfResult::ReadOk;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "RMID", 4) != 0) {
        return SmfResult::ReadOk;
    }
    // The form ends 8 bytes after its start plus its declared length, clipped to the file size.
    // For example, a declared length of 100 in a 90-byte file gives 90, so an overstated length
    // cannot walk past the end.
    const uint64_t formEnd = std::min<uint64_t>(8 + uint64_t{readLittleEndian32(riff + 4)}, fileSize);
    uint64_t offset = sizeof riff;
    while (offset + 8 <= formEnd) {
        uint8_t header[8];
        if (!readAt(f, offset, header, sizeof header)) return SmfResult::BadFile;
        const uint64_t size = readLittleEndian32(header + 4);
        if (std::memcmp(header, "data", 4) == 0) {
            // The data chunk's size is taken unclipped here; loadSmfFileImage checks offset plus
            // size against the file size afterwards.
            span = {offset + 8, size};
            return SmfResult::ReadOk;
        }
        // Skips the header, the body and one pad byte for odd sizes: a chunk of size 5 at offset
        // 12 moves the walk to 12 + 8 + 5 + 1 = 26.
        offset += 8 + size + (size & 1);
    }
    // An RMID form with no data chunk is a broken file, not a plain document.
    return SmfResult::BadFile;
}

// How many bytes of the document the header and the track chunks take, read
// from their chunk headers alone: the same checks, in the same order, as
// indexing makes, so that a file whose sizes do not fit is refused before its
// bytes are read, and bytes after the last track are never loaded.
SmfResult declaredSize(std::FILE* f, const ImageSpan& span, uint64_t& size) {
    uint8_t header[14];
    // Only the 8-byte chunk header is read at first; bytes 8 to 13 are filled after its length has
    // been checked.
    if (span.size < 8 || !readAt(f, span.offset, header, 8) || std::memcmp(header, "MThd", 4) != 0) {
        return SmfResult::BadFile;
    }
    const uint64_t headerLength = readBigEndian32(header + 4);
    // span.size - 8 cannot wrap, since span.size < 8 was refused above.
    if (headerLength < 6 || headerLength > span.size - 8) return SmfResult::BadFile;
    if (!readAt(f, span.offset + 8, header + 8, 6)) return SmfResult::BadFile;
    const uint32_t trackCount = readBigEndian16(header + 10);
    // The same capacity limit that buildIndex applies, returned before anything is allocated.
    if (trackCount > SmfReader::MaxTracks) return SmfResult::OutOfMemory;

    uint64_t offset = 8 + headerLength;
    for (uint32_t i = 0; i < trackCount; ++i) {
        // offset never passes span.size, because each step adds at most what is left, so this
        // subtraction cannot wrap.
        const uint64_t left = span.size - offset;
        uint8_t chunk[8];
        if (left < 8 || !readAt(f, span.offset + offset, chunk, 8) || std::memcmp(chunk, "MTrk", 4) != 0) {
            return SmfResult::BadFile;
        }
        const uint64_t length = readBigEndian32(chunk + 4);
        if (length > left - 8) return SmfResult::BadFile;
        offset += 8 + length;
    }
    // The end of the last track, counted from span.offset. For example, a header length of 6 and
    // one 20-byte track give 14 + 28 = 42.
    size = offset;
    return SmfResult::ReadOk;
}

}  // namespace

SmfResult loadSmfFileImage(const std::string& path, std::unique_ptr<uint8_t[]>& image, uint32_t& imageSize) {
    std::error_code error;
    // The error_code overloads keep filesystem failures from throwing; a missing path and a
    // directory both give CannotOpen.
    if (!std::filesystem::is_regular_file(path, error)) return SmfResult::CannotOpen;
    const uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error) return SmfResult::CannotOpen;
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) return SmfResult::CannotOpen;

    ImageSpan span;
    if (const SmfResult r = locateImage(file.get(), fileSize, span); r != SmfResult::ReadOk) return r;
    // Catches an RMID data chunk whose declared size runs past the end of the file.
    if (span.offset + span.size > fileSize) return SmfResult::BadFile;
    // span.size is narrowed in place, so the image covers only the header and the tracks.
    if (const SmfResult r = declaredSize(file.get(), span, span.size); r != SmfResult::ReadOk) return r;
    // The image size is handed out as uint32_t, so anything larger is refused as a capacity limit.
    if (span.size > std::numeric_limits<uint32_t>::max()) return SmfResult::OutOfMemory;

    auto bytes = allocateArray<uint8_t>(static_cast<std::size_t>(span.size));
    if (!bytes) return SmfResult::OutOfMemory;
    if (span.size != 0 && !readAt(file.get(), span.offset, bytes.get(), static_cast<std::size_t>(span.size))) {
        return SmfResult::BadFile;
    }
    // image and imageSize are replaced only after a full read, so any failure leaves the caller's
    // values unchanged.
    image = std::move(bytes);
    imageSize = static_cast<uint32_t>(span.size);
    return SmfResult::ReadOk;
}

}  // namespace reviv
