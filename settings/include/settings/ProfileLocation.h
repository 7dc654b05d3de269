#pragma once
// Where the profile lives. A program whose folder is writable (a build tree,
// a portable folder) keeps "Revivaruvivodi.cfg" beside itself; an installed
// one keeps it in the user's configuration folder, $XDG_CONFIG_HOME/
// Revivaruvivodi/ or ~/.config/Revivaruvivodi/. The folder holding the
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
    bool programFolderWritable = false;
    std::optional<std::string> xdgConfigHome;  // $XDG_CONFIG_HOME when set
    std::optional<std::string> home;           // $HOME, or the account's home folder
};

// The choice itself. An empty or relative $XDG_CONFIG_HOME is ignored; with
// neither it nor a home folder the program folder is used.
ProfileLocation chooseProfileLocation(const ProfileEnvironment& env);

// True when files can be created in `folder`.
bool isWritableFolder(const std::filesystem::path& folder);

// The folder of the running program, from /proc/self/exe; empty if unknown.
std::filesystem::path runningProgramFolder();

// The location for this process. When the configuration folder is chosen it
// is created (a failure is ignored: the profile then reads as empty and
// writes fail quietly).
ProfileLocation locateProfile();

}  // namespace reviv
