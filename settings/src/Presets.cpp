/*
 * Finds settings presets (.stx files) in two folders, searched in this order: "Settings" beside
 * the program, then a shared share/revivaruvivodi/Settings reached through the program folder's
 * parent. A lookup by name takes the first folder holding the file, while listing merges the names
 * from both. Errors come back as error codes, so a folder that is missing or unreadable counts as
 * holding nothing.
 */
#include "settings/Presets.h"

#include <algorithm>
#include <system_error>

namespace reviv {

namespace {

bool isSettingsFile(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    // The extension match is case-sensitive, so ".STX" does not count.
    return entry.path().extension() == ".stx" && entry.is_regular_file(ec);
}

}  // namespace

std::vector<std::filesystem::path> presetFolders(const std::filesystem::path& programFolder) {
    return {programFolder / "Settings", programFolder / ".." / "share" / "revivaruvivodi" / "Settings"};
}

std::optional<std::filesystem::path> findPreset(const std::string& name, const std::filesystem::path& programFolder) {
    for (const std::filesystem::path& folder : presetFolders(programFolder)) {
        const std::filesystem::path file = folder / (name + ".stx");
        std::error_code ec;
        // lexically_normal folds away the ".." of the shared folder's path.
        if (std::filesystem::is_regular_file(file, ec)) return file.lexically_normal();
    }
    return std::nullopt;
}

std::vector<std::string> presetNames(const std::filesystem::path& programFolder) {
    std::vector<std::string> names;
    for (const std::filesystem::path& folder : presetFolders(programFolder)) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!isSettingsFile(*it)) continue;
            const std::string name = it->path().stem().string();
            // A name found in both folders is listed once.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool autoA = a == AutoPresetName;
        const bool autoB = b == AutoPresetName;
        // AutoPresetName sorts first; the rest follow in byte order, so upper-case names come
        // before lower-case ones.
        return autoA != autoB ? autoA : a < b;
    });
    return names;
}

std::optional<std::filesystem::path> presetFolderOf(const std::filesystem::path& programFolder) {
    for (const std::filesystem::path& folder : presetFolders(programFolder))
        if (holdsSettingsFiles(folder)) return folder.lexically_normal();
    return std::nullopt;
}

bool holdsSettingsFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isSettingsFile(*it)) return true;
    return false;
}

}  // namespace reviv
