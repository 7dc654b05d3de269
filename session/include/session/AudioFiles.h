#pragma once
// The file name extensions of the audio files a conversion reads, for file
// dialogs and folder searches (the content decides how a file is read).
#include <span>
#include <string_view>

namespace reviv {

std::span<const std::string_view> audioFileExtensions();

}  // namespace reviv
