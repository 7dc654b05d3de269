#include "settings/Profile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace reviv {
namespace {

using test::entriesOf;
using test::slurp;
using test::spill;
using test::TempFolder;

TEST(Profile, AnAbsentFileGivesTheFallbacksAndTheFirstWriteCreatesIt) {
    TempFolder dir;
    Profile profile(dir / "Revivaruvivodi.cfg");
    EXPECT_EQ(profile.readInt("Default", "Gate", -1), -1);
    EXPECT_EQ(profile.readString("Default", "WaveIn Device", "none"), "none");

    ASSERT_TRUE(profile.writeInt("Default", "Transpose", -120));
    ASSERT_TRUE(profile.writeString("Working Directory", "Wave Files", "/tmp/x y"));
    EXPECT_EQ(slurp(profile.path()), "[Default]\nTranspose=-120\n\n[Working Directory]\nWave Files=/tmp/x y\n");
    EXPECT_EQ(profile.readInt("default", "transpose", -121), -120);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Revivaruvivodi.cfg"});
}

TEST(Profile, WritesKeepForeignSectionsCommentsAndUnknownKeys) {
    TempFolder dir;
    const auto file = dir / "Revivaruvivodi.cfg";
    spill(file,
          "; written by hand\r\n"
          "[Mine]\r\n"
          "Colour=blue\r\n"
          "[Default]\r\n"
          "Gate=300 ; lower\r\n"
          "Future Key=42\r\n");
    Profile profile(file);
    ASSERT_TRUE(profile.writeInt("DEFAULT", "gate", 800));
    ASSERT_TRUE(profile.writeInt("Default", "Loop", 1));
    EXPECT_EQ(slurp(file),
              "; written by hand\r\n"
              "[Mine]\r\n"
              "Colour=blue\r\n"
              "[Default]\r\n"
              "Gate=800\r\n"
              "Future Key=42\r\n"
              "Loop=1\r\n");
}

TEST(Profile, UpdateWritesSeveralEntriesInOneReplacementOrNothing) {
    TempFolder dir;
    Profile profile(dir / "p.cfg");
    ASSERT_TRUE(profile.update([](IniDocument& doc) {
        doc.setInt("Default", "A", 1);
        doc.setInt("Default", "B", 2);
        return true;
    }));
    EXPECT_EQ(slurp(profile.path()), "[Default]\nA=1\nB=2\n");
    EXPECT_FALSE(profile.update([](IniDocument& doc) {
        doc.setInt("Default", "A", 5);
        return false;  // the edit gave up: nothing is written
    }));
    EXPECT_EQ(profile.readInt("Default", "A", -1), 1);
}

TEST(Profile, NeverOverwritesWhatItCannotRead) {
    TempFolder dir;
    // A folder in the profile's place, and a link that leads nowhere but to
    // itself: both read as empty, and neither may be replaced.
    std::filesystem::create_directory(dir / "folder.cfg");
    std::filesystem::create_symlink(dir / "loop.cfg", dir / "loop.cfg");
    for (const char* name : {"folder.cfg", "loop.cfg"}) {
        SCOPED_TRACE(name);
        Profile profile(dir / name);
        EXPECT_EQ(profile.readInt("Default", "Gate", -1), -1);
        EXPECT_FALSE(profile.writeInt("Default", "Gate", 1));
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.cfg"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "loop.cfg"));
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"folder.cfg", "loop.cfg"}));
}

TEST(Profile, NeverOverwritesAFileWithoutReadPermission) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    TempFolder dir;
    spill(dir / "locked.cfg", "[Default]\nGate=300\n");
    ASSERT_EQ(::chmod((dir / "locked.cfg").c_str(), 0200), 0);
    Profile locked(dir / "locked.cfg");
    EXPECT_EQ(locked.readInt("Default", "Gate", -1), -1);
    EXPECT_FALSE(locked.writeInt("Default", "Loop", 1));
    ::chmod((dir / "locked.cfg").c_str(), 0600);
    EXPECT_EQ(slurp(dir / "locked.cfg"), "[Default]\nGate=300\n");
}

}  // namespace
}  // namespace reviv
