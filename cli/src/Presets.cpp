#include "cli/Presets.h"

namespace reviv::cli {

std::vector<std::filesystem::path> presetFolders(const std::filesystem::path& programFolder) {
    return {programFolder / "Settings", programFolder / ".." / "share" / "revivaruvivodi" / "Settings"};
}

std::optional<std::filesystem::path> findPreset(const std::string& name, const std::filesystem::path& programFolder) {
    for (const std::filesystem::path& folder : presetFolders(programFolder)) {
        const std::filesystem::path file = folder / (name + ".stx");
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file.lexically_normal();
    }
    return std::nullopt;
}

}  // namespace reviv::cli
