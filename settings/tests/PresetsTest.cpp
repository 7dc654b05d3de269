// The shipped presets as the window's menu and Open Settings see them.
#include "settings/Presets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace reviv {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// A build tree (presets beside the program) and an installed tree (presets in
// the data folder): each name once, auto first, folders and other files left out.
TEST(Presets, NamesAutoFirstThenByNameFromBothFolders) {
    TempFolder root;
    const fs::path beside = root / "bin" / "Settings";
    const fs::path data = root / "share" / "revivaruvivodi" / "Settings";
    fs::create_directories(beside);
    fs::create_directories(data);
    for (const char* name : {"winds.stx", "auto.stx", "notes.txt"}) std::ofstream(beside / name) << "[Default]\n";
    for (const char* name : {"bowed.stx", "winds.stx"}) std::ofstream(data / name) << "[Default]\n";
    fs::create_directories(data / "folder.stx");

    EXPECT_EQ(presetNames(root / "bin"), (std::vector<std::string>{"auto", "bowed", "winds"}));
    EXPECT_EQ(presetFolderOf(root / "bin"), beside.lexically_normal());
    EXPECT_EQ(findPreset("bowed", root / "bin"), data.lexically_normal() / "bowed.stx");

    // Installed: nothing beside the program, the data folder is where Open
    // Settings starts while the user's own folder is empty.
    fs::remove_all(beside);
    EXPECT_EQ(presetNames(root / "bin"), (std::vector<std::string>{"bowed", "winds"}));
    EXPECT_EQ(presetFolderOf(root / "bin"), data.lexically_normal());

    const fs::path own = root / "own";
    fs::create_directories(own / "sub.stx");
    std::ofstream(own / "readme.txt") << "x";
    EXPECT_FALSE(holdsSettingsFiles(own));
    EXPECT_FALSE(holdsSettingsFiles(root / "missing"));
    std::ofstream(own / "mine.stx") << "[Default]\n";
    EXPECT_TRUE(holdsSettingsFiles(own));

    EXPECT_TRUE(presetNames(root / "nowhere").empty());
    EXPECT_FALSE(presetFolderOf(root / "nowhere"));
}

}  // namespace
}  // namespace reviv
