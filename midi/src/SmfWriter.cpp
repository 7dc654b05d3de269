/*
 * Writes a MIDI document's byte image to a file and returns success or a user message. save first
 * rejects closed documents and missing images. saveImage then wraps the bytes in a RIFF RMID
 * header when the file name ends in .rmi, in any case. It hands header and body to saveWholeFile
 * and maps the returned status to a message.
 */
#include "midi/SmfWriter.h"

#include <cstring>

#include "platform/AtomicFile.h"

namespace reviv {
namespace {

constexpr const char* CantOpen = "Can't open file for saving: ";
constexpr const char* SaveFailed = "Attempt to save record failed.";

void putLe32(uint8_t* p, uint32_t v) noexcept {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

SaveResult failure(std::string message) { return SaveResult{false, std::move(message)}; }

}  // namespace

const char* SmfWriter::checkDocument(const MidiDocument& document) noexcept {
    if (document.state() == DocumentState::Closed) return "No data for saving.";
    if (document.image() == nullptr) return "Invalid data for saving.";
    return nullptr;
}

bool SmfWriter::isRiffName(std::string_view path) noexcept {
    // Only the last path component counts: dir.rmi/song has no extension, song.RMI is RIFF, and
    // song.rmi.bak is not.
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot + 1);
    if (ext.size() != 3) return false;
    const char upper[3] = {'R', 'M', 'I'};
    for (size_t k = 0; k < 3; ++k) {
        char c = ext[k];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[k]) return false;
    }
    return true;
}

SaveResult SmfWriter::save(const MidiDocument& document, const std::string& path) {
    if (const char* problem = checkDocument(document)) return failure(problem);
    return saveImage(document.image(), document.imageSize(), path);
}

SaveResult SmfWriter::saveImage(const uint8_t* image, uint32_t size, const std::string& path) {
    const bool riff = isRiffName(path);
    if (path.empty()) return failure(CantOpen + path);

    std::string_view header;
    uint8_t riffHeader[20];
    if (riff) {
        // The RIFF size counts the form type plus the data chunk's tag and length, 12 bytes, on
        // top of the image; this check keeps that sum within 32 bits.
        if (size > UINT32_MAX - 12) return failure(SaveFailed);
        std::memcpy(riffHeader, "RIFF", 4);
        putLe32(riffHeader + 4, size + 12);
        std::memcpy(riffHeader + 8, "RMIDdata", 8);
        putLe32(riffHeader + 16, size);
        // Without RIFF the header view stays empty, so only the body is written.
        header = {reinterpret_cast<const char*>(riffHeader), sizeof riffHeader};
    }
    const std::string_view body(reinterpret_cast<const char*>(image), size);
    switch (saveWholeFile(path, {header, body})) {
        case SaveStatus::Saved: return SaveResult{true, {}};
        // Only an open failure names the path in its message.
        case SaveStatus::CannotOpen: return failure(CantOpen + path);
        case SaveStatus::WriteFailed: break;
    }
    return failure(SaveFailed);
}

}  // namespace reviv
