#pragma once
// The folder each kind of file dialog starts in. The profile's section
// "Working Directory" remembers, per kind, the folder where the user last left
// a dialog; without a usable remembered folder a dialog starts in its default
// folder, a sub-folder of the program's base folder created on first use.
// The dialog itself is the window's: it asks `startFolder`, runs, and then
// calls `remember` with the folder the dialog ended in, whatever the answer.
#include "settings/Profile.h"

#include <filesystem>
#include <string_view>

namespace reviv {

inline constexpr std::string_view WorkingDirectorySection = "Working Directory";

struct FolderKey {
    std::string_view key;        // entry of section "Working Directory"
    std::string_view subFolder;  // default folder under the base
};

inline constexpr FolderKey EqualizersFolder{"Equalizers", "Equalizers"};
inline constexpr FolderKey HarmonicModelsFolder{"Harmonic Models", "Harmonic Models"};
inline constexpr FolderKey FiltersFolder{"Filters", "Filters"};
inline constexpr FolderKey SettingsFilesFolder{"Settings Files", "Settings"};
inline constexpr FolderKey MidiFilesFolder{"MIDI Files", "Samples"};
inline constexpr FolderKey WaveFilesFolder{"Wave Files", "Samples"};

class WorkingFolders {
public:
    // `profile` must outlive this object.
    WorkingFolders(Profile& profile, std::filesystem::path base)
        : profile_(profile), base_(std::move(base)) {}

    const std::filesystem::path& base() const { return base_; }
    std::filesystem::path defaultFolder(const FolderKey& folder) const { return base_ / folder.subFolder; }

    // The remembered folder when it is an existing folder, else the default
    // folder, created when missing (a failure to create it is ignored).
    std::filesystem::path startFolder(const FolderKey& folder) const;

    // The folder remembered for `folder`'s kind when it is an existing
    // folder; empty when none is (no dialog was used, or it is gone).
    std::filesystem::path rememberedFolder(const FolderKey& folder) const;

    // Stores the folder a dialog ended in; an empty path stores nothing.
    bool remember(const FolderKey& folder, const std::filesystem::path& where);

private:
    Profile& profile_;
    std::filesystem::path base_;
};

}  // namespace reviv
