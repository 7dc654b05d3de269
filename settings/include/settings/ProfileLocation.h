#pragma once
// Where the profile lives: in the user's configuration folder,
// $XDG_CONFIG_HOME/Revivaruvivodi/ or ~/.config/Revivaruvivodi/, as the
// desktop's rules have it for an installed program. A profile beside the
// program ("Revivaruvivodi.cfg" in its folder) is used only where the user
// put one there (a portable copy); the program never starts one there itself,
// whoever runs it and however writable its folder is. The folder holding the
// profile is also the base of the default working folders ("Samples",
// "Settings", "Equalizers", ...).
#include <filesystem>
#include <optional>
#include <string>

namespace reviv {

struct ProfileLocation {
    std::filesystem::path base;     // folder of the profile and of the default working folders
    std::filesystem::path profile;  // base / "Revivaruvivodi.cfg"
};

// What the choice depends on, gathered from the process by `locateProfile()`.
struct ProfileEnvironment {
    std::filesystem::path programFolder;
    bool profileBesideProgram = false;  // a "Revivaruvivodi.cfg" file is there already
    std::optional<std::string> xdgConfigHome;  // $XDG_CONFIG_HOME when set
    std::optional<std::string> home;           // $HOME, or the account's home folder
};

// The choice itself. An empty or relative $XDG_CONFIG_HOME is ignored; with
// neither it nor a home folder (and no profile beside the program) the
// program folder is used.
ProfileLocation chooseProfileLocation(const ProfileEnvironment& env);

// True when `folder` holds a profile file (a regular file, or a link to one).
bool holdsProfile(const std::filesystem::path& folder);

// True when files can be created in `folder`.
bool isWritableFolder(const std::filesystem::path& folder);

// The folder of the running program, from /proc/self/exe; empty if unknown.
std::filesystem::path runningProgramFolder();

// The location for this process. When the configuration folder is chosen it
// is created (a failure is ignored: the profile then reads as empty and
// writes fail quietly).
ProfileLocation locateProfile();

}  // namespace reviv
