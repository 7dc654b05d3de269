#pragma once
// Which General MIDI sound font the built-in synthesizer loads.
#include <string>
#include <vector>

namespace reviv {

inline constexpr const char* SystemSoundFontDir = "/usr/share/sounds/sf2";

// The sound fonts of `dir` in order of preference: FluidR3_GM.sf2, then
// TimGM6mb.sf2, then every other .sf2 by name. Missing files are left out.
std::vector<std::string> soundFontCandidates(const std::string& dir = SystemSoundFontDir);

}  // namespace reviv
