/*
 * Remembers the folder a dialog last used for each folder key, stored as a string in the profile's
 * working-directory section. startFolder and rememberedFolder read it back and accept it only
 * while it still names an existing directory, and remember stores a new one.
 */
#include "settings/WorkingFolders.h"

#include <system_error>

namespace reviv {

std::filesystem::path WorkingFolders::startFolder(const FolderKey& folder) const {
    const std::filesystem::path fallback = defaultFolder(folder);
    const std::filesystem::path remembered = profile_.readString(WorkingDirectorySection, folder.key, fallback.string());
    std::error_code ec;
    if (!remembered.empty() && std::filesystem::is_directory(remembered, ec)) return remembered;
    // Errors from create_directories go into ec and are ignored, so the fallback is returned even
    // when it could not be created.
    std::filesystem::create_directories(fallback, ec);
    return fallback;
}

std::filesystem::path WorkingFolders::rememberedFolder(const FolderKey& folder) const {
    // The empty default makes an absent key read as no folder, where startFolder would read it as
    // the default folder.
    const std::filesystem::path remembered = profile_.readString(WorkingDirectorySection, folder.key, {});
    std::error_code ec;
    return !remembered.empty() && std::filesystem::is_directory(remembered, ec) ? remembered
                                                                                : std::filesystem::path();
}

bool WorkingFolders::remember(const FolderKey& folder, const std::filesystem::path& where) {
    // An empty path is refused before the profile is touched, so it never overwrites a remembered
    // folder.
    if (where.empty()) return false;
    return profile_.writeString(WorkingDirectorySection, folder.key, where.string()).ok;
}

}  // namespace reviv
