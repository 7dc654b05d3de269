/*
 * Holds one SMF reader made from bytes in memory, and returns reader results as player result
 * codes.
 */
#include "cli/ReaderDocument.h"

#include <cstdint>

namespace reviv::cli {

uint32_t ReaderDocument::loadMemory(const uint8_t* bytes, uint32_t size) {
    // Only one load per document is allowed, and tracks can be added only once a reader is loaded.
    if (reader_) return McierrUnsupportedFunction;
    std::unique_ptr<SmfReader> reader;
    const SmfResult r = SmfReader::openMemory({bytes, size}, reader);
    if (r == SmfResult::ReadOk) reader_ = std::move(reader);
    return playerResultOf(r);
}

uint32_t ReaderDocument::addTrack(const uint8_t* bytes, uint32_t size) {
    if (!reader_) return McierrUnsupportedFunction;
    return playerResultOf(reader_->appendTrack({bytes, size}));
}

}  // namespace reviv::cli
