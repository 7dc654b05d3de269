#pragma once
// The shipped settings files ("presets"), NAME.stx: looked up beside the
// program in "Settings/" (a build tree) and in the installed data folder
// ../share/revivaruvivodi/Settings/. The converter's --preset and the
// window's preset menu read them from here.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace reviv {

// The automatic analysis's preset: the one to recommend.
inline constexpr const char* AutoPresetName = "auto";

// Folders searched, in order, for a program in `programFolder`.
std::vector<std::filesystem::path> presetFolders(const std::filesystem::path& programFolder);

// The first NAME.stx that is a regular file in those folders.
std::optional<std::filesystem::path> findPreset(const std::string& name, const std::filesystem::path& programFolder);

// Every preset found, each name once: "auto" first, then the others by name.
std::vector<std::string> presetNames(const std::filesystem::path& programFolder);

// The first preset folder that holds a preset; none when there is none.
std::optional<std::filesystem::path> presetFolderOf(const std::filesystem::path& programFolder);

// Whether `folder` holds a settings file (*.stx) of its own.
bool holdsSettingsFiles(const std::filesystem::path& folder);

}  // namespace reviv
