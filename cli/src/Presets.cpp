/*
 * Passes preset folder listing and preset lookup on, unchanged, to the settings library's
 * functions of the same names.
 */
#include "cli/Presets.h"

#include "settings/Presets.h"

namespace reviv::cli {

std::vector<std::filesystem::path> presetFolders(const std::filesystem::path& programFolder) {
    return reviv::presetFolders(programFolder);
}

std::optional<std::filesystem::path> findPreset(const std::string& name, const std::filesystem::path& programFolder) {
    return reviv::findPreset(name, programFolder);
}

}  // namespace reviv::cli
