#include "cli/ReaderDocument.h"

#include <cstdint>

namespace reviv::cli {

uint32_t ReaderDocument::playerCode(SmfResult result) {
    switch (result) {
        case SmfResult::ReadOk: return 0;
        case SmfResult::OutOfMemory: return OutOfMemory;
        case SmfResult::BadFile:
        case SmfResult::CannotOpen: return InvalidFile;
        default: return NotAllowed;
    }
}

uint32_t ReaderDocument::loadMemory(const uint8_t* bytes, uint32_t size) {
    if (reader_) return NotAllowed;
    std::unique_ptr<SmfReader> reader;
    const SmfResult r = SmfReader::openMemory({bytes, size}, reader);
    if (r == SmfResult::ReadOk) reader_ = std::move(reader);
    return playerCode(r);
}

uint32_t ReaderDocument::addTrack(const uint8_t* bytes, uint32_t size) {
    if (!reader_) return NotAllowed;
    return playerCode(reader_->appendTrack({bytes, size}));
}

}  // namespace reviv::cli
