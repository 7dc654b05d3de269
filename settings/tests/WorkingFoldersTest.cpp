/*
 * Tests how WorkingFolders picks each dialog kind's start folder: a folder remembered in the
 * profile's "Working Directory" section, or otherwise a default sub-folder of the base folder,
 * created on first use. Each test builds a Profile and WorkingFolders inside a TempFolder, so
 * nothing is left behind.
 */
#include "settings/WorkingFolders.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

using test::TempFolder;

TEST(WorkingFolders, StartsInTheDefaultFolderCreatingItOnFirstUse) {
    TempFolder dir;
    Profile profile(dir / "Revivaruvivodi.cfg");
    WorkingFolders folders(profile, dir.path());

    const FolderKey all[] = {EqualizersFolder, HarmonicModelsFolder, FiltersFolder,
                             SettingsFilesFolder, MidiFilesFolder, WaveFilesFolder};
    // Matched by index with `all`; MIDI and wave files share the "Samples" default.
    const char* expected[] = {"Equalizers", "Harmonic Models", "Filters", "Settings", "Samples", "Samples"};
    for (size_t i = 0; i < std::size(all); ++i) {
        SCOPED_TRACE(all[i].key);
        const auto start = folders.startFolder(all[i]);
        EXPECT_EQ(start, dir.path() / expected[i]);
        EXPECT_TRUE(std::filesystem::is_directory(start));
    }
    // Asking changes nothing in the profile.
    EXPECT_FALSE(std::filesystem::exists(profile.path()));
}

TEST(WorkingFolders, RemembersWhereTheDialogEndedAndFallsBackWhenItIsGone) {
    TempFolder dir;
    Profile profile(dir / "Revivaruvivodi.cfg");
    WorkingFolders folders(profile, dir.path());
    const auto music = dir / "my music";
    std::filesystem::create_directory(music);

    // Before anything is stored, no folder is remembered and an empty path comes back.
    EXPECT_EQ(folders.rememberedFolder(WaveFilesFolder), std::filesystem::path());
    ASSERT_TRUE(folders.remember(WaveFilesFolder, music));
    EXPECT_EQ(folders.rememberedFolder(WaveFilesFolder), music);
    EXPECT_EQ(folders.rememberedFolder(MidiFilesFolder), std::filesystem::path());
    EXPECT_EQ(profile.readString("Working Directory", "Wave Files", ""), music.string());
    EXPECT_EQ(folders.startFolder(WaveFilesFolder), music);
    // Another kind with the same default sub-folder is remembered apart.
    EXPECT_EQ(folders.startFolder(MidiFilesFolder), dir.path() / "Samples");

    // Removing the stored folder makes the entry stale, so startFolder falls back to the default.
    std::filesystem::remove(music);
    EXPECT_EQ(folders.rememberedFolder(WaveFilesFolder), std::filesystem::path()) << "gone";
    EXPECT_EQ(folders.startFolder(WaveFilesFolder), dir.path() / "Samples");
    // The stale entry stays until the next dialog stores a new folder.
    EXPECT_EQ(profile.readString("Working Directory", "Wave Files", ""), music.string());

    // An empty path is refused, and the stale value in the profile stays as it was.
    EXPECT_FALSE(folders.remember(WaveFilesFolder, {}));
    EXPECT_EQ(profile.readString("Working Directory", "Wave Files", ""), music.string());
}

}  // namespace
}  // namespace reviv
