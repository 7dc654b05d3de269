#pragma once
// The shipped settings files ("presets"), NAME.stx, looked up beside the
// program in "Settings/" (a build tree) and in the installed data folder
// ../share/revivaruvivodi/Settings/.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace reviv::cli {

// Folders searched, in order, for a program in `programFolder`.
std::vector<std::filesystem::path> presetFolders(const std::filesystem::path& programFolder);

// The first NAME.stx that is a regular file in those folders.
std::optional<std::filesystem::path> findPreset(const std::string& name, const std::filesystem::path& programFolder);

}  // namespace reviv::cli
