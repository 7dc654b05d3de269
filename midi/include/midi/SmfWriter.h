#pragma once
// Saves the MIDI document: as its bytes unchanged (.mid, or any name whose
// extension is not "rmi"), or wrapped in a RIFF "RMID" form when the
// extension is "rmi" in any case. A save never destroys what was there: it
// saves as saveWholeFile does (settings/AtomicFile.h), replacing a plain file
// atomically and writing in place where a replacement would change what the
// target is. A failed save leaves an existing file as it was and no partial
// file behind.
#include <cstdint>
#include <string>
#include <string_view>

#include "midi/MidiDocument.h"
#include "midi/SaveResult.h"

namespace reviv {

class SmfWriter {
public:
    // Whether the document can be saved at all; checked before a file is
    // chosen. Null when it can, else the message.
    static const char* checkDocument(const MidiDocument& document) noexcept;
    // Writes the document to `path`.
    static SaveResult save(const MidiDocument& document, const std::string& path);
    // Writes a file image (starting with "MThd") to `path`, as save does.
    static SaveResult saveImage(const uint8_t* image, uint32_t size, const std::string& path);
    // True when the name's extension, compared in upper case, is "RMI".
    static bool isRiffName(std::string_view path) noexcept;
};

}  // namespace reviv
