/*
 * Decides where the profile file lives and makes sure its folder exists. chooseProfileLocation
 * picks the program's own folder when a profile already sits there. Otherwise it takes
 * $XDG_CONFIG_HOME/Revivaruvivodi when that variable is absolute, then ~/.config/Revivaruvivodi,
 * and last the program folder. locateProfile gathers those inputs from /proc/self/exe, the
 * environment and the password database, then creates the chosen folder unless it is the program
 * folder.
 */
#include "settings/ProfileLocation.h"

#include "settings/SettingsIo.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace reviv {

namespace {

constexpr std::string_view ConfigFolderName = "Revivaruvivodi";

std::optional<std::string> environmentValue(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

std::optional<std::string> accountHome() {
    // If this buffer is too small, getpwuid_r fails with ERANGE and no home folder is found.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
        result->pw_dir == nullptr)
        return std::nullopt;
    return std::string(result->pw_dir);
}

}  // namespace

ProfileLocation chooseProfileLocation(const ProfileEnvironment& env) {
    std::filesystem::path base;
    if (env.profileBesideProgram && !env.programFolder.empty()) {
        base = env.programFolder;
    } else if (env.xdgConfigHome && std::filesystem::path(*env.xdgConfigHome).is_absolute()) {
        base = std::filesystem::path(*env.xdgConfigHome) / ConfigFolderName;
    } else if (env.home && !env.home->empty()) {
        base = std::filesystem::path(*env.home) / ".config" / ConfigFolderName;
    } else {
        // If the program folder is unknown (empty), base is empty and the path is the bare file
        // name, relative to the working folder.
        base = env.programFolder;
    }
    return {base, base / ProfileFileName};
}

bool holdsProfile(const std::filesystem::path& folder) {
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_regular_file(folder / ProfileFileName, ec);
}

bool isWritableFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
    // access checks with the real user ID; X_OK is needed to create files inside the folder.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path runningProgramFolder() {
    std::error_code ec;
    // Linux only; a failed read of the link gives an empty folder.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : exe.parent_path();
}

ProfileLocation locateProfile() {
    ProfileEnvironment env;
    env.programFolder = runningProgramFolder();
    env.profileBesideProgram = holdsProfile(env.programFolder);
    env.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    env.home = environmentValue("HOME");
    // An empty HOME counts as unset, and the account's home folder is used instead.
    if (!env.home || env.home->empty()) env.home = accountHome();
    ProfileLocation location = chooseProfileLocation(env);
    if (location.base != env.programFolder) {
        std::error_code ec;
        // Errors are ignored; a folder that could not be made shows up later, when the profile is
        // read or written.
        std::filesystem::create_directories(location.base, ec);
    }
    return location;
}

}  // namespace reviv
