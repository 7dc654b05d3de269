#include "SmfFileImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "ByteOrder.h"
#include "NoThrowArray.h"

namespace reviv {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool readAt(std::FILE* f, uint64_t offset, uint8_t* dest, std::size_t count) {
    if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(dest, 1, count, f) == count;
}

struct ImageSpan {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// Where the document lies in a file of fileSize bytes.
SmfResult locateImage(std::FILE* f, uint64_t fileSize, ImageSpan& span) {
    span = {0, fileSize};
    uint8_t riff[12];
    if (fileSize < sizeof riff || !readAt(f, 0, riff, sizeof riff)) return SmfResult::ReadOk;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "RMID", 4) != 0) {
        return SmfResult::ReadOk;
    }
    const uint64_t formEnd = std::min<uint64_t>(8 + uint64_t{readLittleEndian32(riff + 4)}, fileSize);
    uint64_t offset = sizeof riff;
    while (offset + 8 <= formEnd) {
        uint8_t header[8];
        if (!readAt(f, offset, header, sizeof header)) return SmfResult::BadFile;
        const uint64_t size = readLittleEndian32(header + 4);
        if (std::memcmp(header, "data", 4) == 0) {
            span = {offset + 8, size};
            return SmfResult::ReadOk;
        }
        offset += 8 + size + (size & 1);
    }
    return SmfResult::BadFile;
}

}  // namespace

SmfResult loadSmfFileImage(const std::string& path, std::unique_ptr<uint8_t[]>& image, uint32_t& imageSize) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return SmfResult::CannotOpen;
    const uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error) return SmfResult::CannotOpen;
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) return SmfResult::CannotOpen;

    ImageSpan span;
    if (const SmfResult r = locateImage(file.get(), fileSize, span); r != SmfResult::ReadOk) return r;
    if (span.size > std::numeric_limits<uint32_t>::max()) return SmfResult::OutOfMemory;
    if (span.offset + span.size > fileSize) return SmfResult::BadFile;

    auto bytes = allocateArray<uint8_t>(static_cast<std::size_t>(span.size));
    if (!bytes) return SmfResult::OutOfMemory;
    if (span.size != 0 && !readAt(file.get(), span.offset, bytes.get(), static_cast<std::size_t>(span.size))) {
        return SmfResult::BadFile;
    }
    image = std::move(bytes);
    imageSize = static_cast<uint32_t>(span.size);
    return SmfResult::ReadOk;
}

}  // namespace reviv
