#pragma once
// The texts the WAV conversion shows.

namespace reviv::wave_messages {

inline constexpr const char* ReadFailed = "Read wave file failed.";
inline constexpr const char* BadFormat =
    "Bad wave file format. Supported formats: PCM, Mono|Stereo, 8|16-bit, 11025|22050|44100 Hz.";
inline constexpr const char* CreateThreadFailed = "Create a new thread failed.";

}  // namespace reviv::wave_messages
