#pragma once
// The equalizer (.equ), harmonic model (.hrm) and filter (.flt) files: plain
// text, one decimal number per line, no header. Reading accepts LF and CR LF
// line ends; a missing line, an empty line and a line without digits read as
// 0, and lines after the last expected one are ignored. Writing uses "\n".
#include "engine/NoteFilter.h"
#include "settings/SettingsModel.h"
#include "settings/WorkingFolders.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace reviv {

using EqualizerValues = std::array<int32_t, NoteCount>;
using HarmonicValues = std::array<int32_t, HarmonicCount>;
using FilterFlags = std::array<int32_t, NoteCount>;

enum class ParameterFileKind { Equalizer, HarmonicModel, Filter };

// Facts of one kind of file: extension, dialog filter, the remembered-folder
// key and its default sub-folder, and the two failure texts (the full path
// follows them directly).
struct ParameterFileInfo {
    std::string_view extension;
    std::string_view dialogFilter;
    FolderKey folder;
    std::string_view openFailure;
    std::string_view saveFailure;
};
const ParameterFileInfo& parameterFileInfo(ParameterFileKind kind);

// Text to values. Equalizer lines are read unsigned and a value outside
// 0..2000 (taken as signed) becomes 970; harmonic lines are read signed with
// no check; a nonzero filter line (read unsigned) enables the note (1), zero
// mutes it (0).
EqualizerValues parseEqualizerText(std::string_view text);
HarmonicValues parseHarmonicModelText(std::string_view text);
FilterFlags parseFilterText(std::string_view text);

std::string formatEqualizerText(const EqualizerValues& values);
std::string formatHarmonicModelText(const HarmonicValues& values);
std::string formatFilterText(const FilterFlags& flags);

// Whole files. Reading fails only when the file cannot be opened; writing
// saves the file as saveWholeFile does (AtomicFile.h) and fails when it
// cannot be written, leaving the previous file as it was. On
// failure the values are untouched.
bool readEqualizerFile(const std::filesystem::path& path, EqualizerValues& values);
bool readHarmonicModelFile(const std::filesystem::path& path, HarmonicValues& values);
bool readFilterFile(const std::filesystem::path& path, FilterFlags& flags);
bool writeEqualizerFile(const std::filesystem::path& path, const EqualizerValues& values);
bool writeHarmonicModelFile(const std::filesystem::path& path, const HarmonicValues& values);
bool writeFilterFile(const std::filesystem::path& path, const FilterFlags& flags);

}  // namespace reviv
