#pragma once
// Reads the bytes of a MIDI document from a file: the whole file, or, when the
// file starts with a RIFF form of type "RMID", the contents of that form's
// "data" chunk. Chunks of the form are walked in order, each padded to an even
// size; the data chunk itself may be odd and unpadded. Of the document only
// the header chunk and the track chunks it announces are read, after their
// chunk headers have been checked against the file; anything after the last
// track is left out.
#include <cstdint>
#include <memory>
#include <string>

#include "playback/SmfResult.h"

namespace reviv {

// CannotOpen when the path is not a readable regular file; BadFile for an RMID
// form without a data chunk, a file shorter than it claims, or chunk headers
// that indexing would refuse; OutOfMemory for more tracks than a reader holds
// or when the image cannot be held.
SmfResult loadSmfFileImage(const std::string& path, std::unique_ptr<uint8_t[]>& image, uint32_t& imageSize);

}  // namespace reviv
