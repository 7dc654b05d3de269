#pragma once
// The file name extensions of the audio files the converter reads, for file
// dialogs and folder searches (the content decides how a file is read).
#include <array>
#include <string_view>

namespace reviv {

inline constexpr std::array<std::string_view, 15> AudioFileExtensions = {
    "wav", "wave", "flac", "ogg", "oga", "opus", "mp3", "aif", "aiff", "aifc", "w64", "rf64", "au", "snd", "caf"};

}  // namespace reviv
