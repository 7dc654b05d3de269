/*
 * Tests where the profile goes. chooseProfileLocation takes the program folder, whether a profile
 * is already beside it, and the xdg and home values, and picks a base folder. The profile is
 * always "Revivaruvivodi.cfg" inside that folder. The helper checks isWritableFolder and
 * holdsProfile are tested on their own, then locateProfile is run against the real test program.
 */
#include "settings/ProfileLocation.h"

#include "TempFolder.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace reviv {
namespace {

using test::TempFolder;

// A profile beside the program wins even though xdg and home are set. The xdg value is used only
// when it is nonempty and absolute; otherwise home/.config is used. With neither value the program
// folder "/opt/rev" is used.
TEST(ProfileLocation, InTheConfigurationFolderUnlessTheUserPutOneBesideTheProgram) {
    struct Case {
        const char* name;
        bool profileBeside;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        const char* base;
    };
    const Case cases[] = {
        {"a profile the user put beside the program", true, "/cfg", "/home/u", "/opt/rev"},
        {"XDG set", false, "/cfg", "/home/u", "/cfg/Revivaruvivodi"},
        {"XDG unset", false, std::nullopt, "/home/u", "/home/u/.config/Revivaruvivodi"},
        {"XDG empty", false, "", "/home/u", "/home/u/.config/Revivaruvivodi"},
        {"XDG relative", false, "cfg", "/home/u", "/home/u/.config/Revivaruvivodi"},
        {"no home at all", false, std::nullopt, std::nullopt, "/opt/rev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are given in this order: the program folder, whether a profile is beside it,
        // xdg, and home.
        const ProfileLocation loc = chooseProfileLocation({"/opt/rev", c.profileBeside, c.xdg, c.home});
        EXPECT_EQ(loc.base, std::filesystem::path(c.base));
        EXPECT_EQ(loc.profile, std::filesystem::path(c.base) / "Revivaruvivodi.cfg");
    }
}

TEST(ProfileLocation, WritableFolderCheck) {
    TempFolder dir;
    EXPECT_TRUE(isWritableFolder(dir.path()));
    EXPECT_FALSE(isWritableFolder(dir / "missing"));
    EXPECT_FALSE(isWritableFolder({}));
    test::spill(dir / "file", "x");
    EXPECT_FALSE(isWritableFolder(dir / "file"));
}

// Setting the outer folder to 0755 lets the unprivileged process reach "locked", and 0555 removes
// write permission from "locked" itself. The last chmod restores write permission so the folder
// can be cleaned up.
TEST(ProfileLocation, AFolderWithoutWritePermissionIsNotWritable) {
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const auto locked = dir / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    // Folder permissions bind an ordinary user, not the superuser.
    EXPECT_EQ(test::runUnprivileged([&] { return isWritableFolder(locked) ? 1 : 0; }), 0);
    ::chmod(locked.c_str(), 0755);
}

// Only a file counts as a profile: a folder with the profile's name does not, and an empty path
// gives false.
TEST(ProfileLocation, AProfileBesideTheProgramIsOnlyOneThatIsThere) {
    TempFolder dir;
    EXPECT_FALSE(holdsProfile(dir.path()));
    std::filesystem::create_directory(dir / "Revivaruvivodi.cfg");
    EXPECT_FALSE(holdsProfile(dir.path())) << "a folder of that name is no profile";
    TempFolder other;
    test::spill(other / "Revivaruvivodi.cfg", "[Default]\n");
    EXPECT_TRUE(holdsProfile(other.path()));
    EXPECT_FALSE(holdsProfile({}));
}

// runningProgramFolder must return the folder of the test binary itself. locateProfile puts the
// base there exactly when holdsProfile is true for that folder.
TEST(ProfileLocation, TheRunningProgramIsFound) {
    const auto folder = runningProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "reviv_settings_tests"));
    // However writable the build tree, the profile goes beside the program
    // only when one is there already.
    const ProfileLocation loc = locateProfile();
    EXPECT_EQ(loc.base == folder, holdsProfile(folder));
    EXPECT_EQ(loc.profile, loc.base / "Revivaruvivodi.cfg");
}

}  // namespace
}  // namespace reviv
