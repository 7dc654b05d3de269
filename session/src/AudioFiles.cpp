/*
 * Hands out the audio decoder's table of file extensions as a read-only span.
 */
#include "session/AudioFiles.h"

#include "audio/AudioFileTypes.h"

namespace reviv {

std::span<const std::string_view> audioFileExtensions() { return AudioFileExtensions; }

}  // namespace reviv
