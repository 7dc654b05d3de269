#include "settings/Profile.h"

#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "Unprivileged.h"
#include "settings/SettingsIo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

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
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0777);
    spill(dir / "locked.cfg", "[Default]\nGate=300\n");
    ASSERT_EQ(::chmod((dir / "locked.cfg").c_str(), 0222), 0);  // written, never read
    const int result = test::runUnprivileged([&] {
        Profile locked(dir / "locked.cfg");
        const bool readsEmpty = locked.readInt("Default", "Gate", -1) == -1;
        const bool refused = !locked.writeInt("Default", "Loop", 1);
        return readsEmpty && refused ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(slurp(dir / "locked.cfg"), "[Default]\nGate=300\n");
}

// A full disk or an unwritable folder: the save fails, the previous profile
// stays as it was, and no temporary file is left.
TEST(Profile, AFailedSaveKeepsThePreviousFile) {
    TempFolder dir;
    const std::string before = "[Default]\nGate=300\n";
    spill(dir / "Revivaruvivodi.cfg", before);
    Profile profile(dir / "Revivaruvivodi.cfg");
    {
        test::FileSizeLimit limit(64);
        EXPECT_FALSE(saveSettings(profile, SettingsModel{}));
    }
    EXPECT_EQ(slurp(profile.path()), before);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Revivaruvivodi.cfg"});

    // A settings file chosen in a folder the user may not write.
    ::chmod(dir.path().c_str(), 0555);
    const int result = test::runUnprivileged([&] {
        Profile settingsFile(dir / "new.stx");
        return saveSettings(settingsFile, SettingsModel{}) ? 1 : 0;
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Revivaruvivodi.cfg"});
}

// A FIFO as the settings file: the save writes a fresh document into it and
// it stays a FIFO; reading one gives the fallbacks at once.
TEST(Profile, AFifoIsWrittenNotReplaced) {
    TempFolder dir;
    const auto fifo = dir / "pipe.stx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Profile profile(fifo);
    EXPECT_EQ(profile.readInt("Default", "Gate", -1), -1);
    std::string received;
    std::thread reader([&] { received = slurp(fifo); });
    EXPECT_TRUE(profile.writeInt("Default", "Gate", 12));
    reader.join();
    EXPECT_EQ(received, "[Default]\nGate=12\n");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

}  // namespace
}  // namespace reviv
