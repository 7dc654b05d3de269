#include "settings/ProfileLocation.h"

#include "TempFolder.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace reviv {
namespace {

using test::TempFolder;

TEST(ProfileLocation, BesideAWritableProgramElseInTheConfigurationFolder) {
    struct Case {
        const char* name;
        bool writable;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        const char* base;
    };
    const Case cases[] = {
        {"writable program folder", true, "/cfg", "/home/u", "/opt/rev"},
        {"XDG set", false, "/cfg", "/home/u", "/cfg/Revivaruvivodi"},
        {"XDG unset", false, std::nullopt, "/home/u", "/home/u/.config/Revivaruvivodi"},
        {"XDG empty", false, "", "/home/u", "/home/u/.config/Revivaruvivodi"},
        {"XDG relative", false, "cfg", "/home/u", "/home/u/.config/Revivaruvivodi"},
        {"no home at all", false, std::nullopt, std::nullopt, "/opt/rev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileLocation loc = chooseProfileLocation({"/opt/rev", c.writable, c.xdg, c.home});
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

TEST(ProfileLocation, TheRunningProgramIsFound) {
    const auto folder = runningProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "reviv_settings_tests"));
    // In a writable build tree the profile goes beside the program; a user
    // who may not write there gets the configuration folder.
    const ProfileLocation loc = locateProfile();
    EXPECT_EQ(loc.base == folder, isWritableFolder(folder));
    EXPECT_EQ(loc.profile, loc.base / "Revivaruvivodi.cfg");
}

}  // namespace
}  // namespace reviv
