#pragma once
// The command line of revivaruvivodi-convert.
#include <optional>
#include <span>
#include <string>

namespace reviv::cli {

enum class Command { Convert, Inspect, Help, Version };

struct Options {
    Command command = Command::Help;
    std::string settingsPath;              // empty: the fallback settings
    std::optional<int> spectrumHeight;     // overrides the window's height
    std::string input;                     // WAV file, or the MIDI file to inspect
    std::string output;                    // MIDI file to write
};

struct ParseResult {
    std::optional<Options> options;  // none: a usage error
    std::string error;               // what was wrong
};

ParseResult parseCommandLine(std::span<const char* const> args);  // args without the program name

const char* usageText();

inline constexpr int MinSpectrumHeight = 1;
inline constexpr int MaxSpectrumHeight = 65535;

}  // namespace reviv::cli
