#include "platform/AtomicFile.h"

#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

namespace reviv {
namespace {

using test::entriesOf;
using test::FileSizeLimit;
using test::slurp;
using test::spill;
using test::TempFolder;

mode_t modeOf(const std::filesystem::path& p) {
    struct stat s {};
    ::stat(p.c_str(), &s);
    return s.st_mode & 07777;
}

struct stat statOf(const std::filesystem::path& p) {
    struct stat s {};
    ::stat(p.c_str(), &s);
    return s;
}

// Opens a folder to every user, for the parts that run as "nobody".
void openToAll(const std::filesystem::path& p, mode_t mode = 0777) { ::chmod(p.c_str(), mode); }

TEST(AtomicFile, ReplacesTheContentAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const auto file = dir / "Revivaruvivodi.cfg";
    ASSERT_TRUE(saveWholeFile(file, "[Default]\nGate=1\n"));
    EXPECT_EQ(slurp(file), "[Default]\nGate=1\n");
    ASSERT_TRUE(saveWholeFile(file, "short\n"));
    EXPECT_EQ(slurp(file), "short\n");
    ASSERT_TRUE(saveWholeFile(file, ""));
    EXPECT_EQ(slurp(file), "");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Revivaruvivodi.cfg"});
}

TEST(AtomicFile, AWriteCutShortLeavesTheOldFileIntact) {
    TempFolder dir;
    const auto file = dir / "Revivaruvivodi.cfg";
    spill(file, "[Default]\nGate=300\n");
    const std::string large(64 * 1024, 'x');
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(saveWholeFile(file, large));
    }
    EXPECT_EQ(slurp(file), "[Default]\nGate=300\n");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Revivaruvivodi.cfg"});
}

TEST(AtomicFile, FailsCleanlyWhereNoFileCanBeWritten) {
    TempFolder dir;
    // A folder where the file should be: the rename fails after the write.
    std::filesystem::create_directory(dir / "taken");
    EXPECT_FALSE(saveWholeFile(dir / "taken", "text"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
    // A missing folder: nothing can be created.
    EXPECT_FALSE(saveWholeFile(dir / "missing" / "file.cfg", "text"));
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"taken"});
}

TEST(AtomicFile, KeepsPermissionsAndFollowsSymbolicLinks) {
    TempFolder dir;
    const auto real = dir / "real.cfg";
    spill(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink(real, dir / "link.cfg");

    ASSERT_TRUE(saveWholeFile(dir / "link.cfg", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.cfg"));
    EXPECT_EQ(slurp(real), "new");
    EXPECT_EQ(modeOf(real), 0640u);

    const mode_t mask = ::umask(022);
    ASSERT_TRUE(saveWholeFile(dir / "fresh.cfg", "x"));
    ::umask(mask);
    EXPECT_EQ(modeOf(dir / "fresh.cfg"), 0644u);
}

// Replacing would turn a FIFO into a plain file and split a hard-linked file
// from its other names: those are written in place.
TEST(AtomicFile, WritesIntoWhatCannotBeReplaced) {
    TempFolder dir;
    const auto fifo = dir / "pipe.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = slurp(fifo); });
    EXPECT_TRUE(saveWholeFile(fifo, "[Default]\nGate=1\n"));
    reader.join();
    EXPECT_EQ(received, "[Default]\nGate=1\n");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    const auto first = dir / "first.equ";
    spill(first, "a much longer old content than the new one\n");
    std::filesystem::create_hard_link(first, dir / "second.equ");
    const ino_t inode = statOf(first).st_ino;
    EXPECT_TRUE(saveWholeFile(first, "new\n"));
    EXPECT_EQ(slurp(dir / "second.equ"), "new\n");
    EXPECT_EQ(statOf(first).st_ino, inode);
    EXPECT_EQ(statOf(first).st_nlink, 2u);

    // /dev/null takes anything and stays a device.
    EXPECT_TRUE(saveWholeFile("/dev/null", "anything"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"first.equ", "pipe.cfg", "second.equ"}));
}

// A full disk, as a file-size limit shows it, in the middle of a write in
// place leaves the old content and no temporary file.
// A failed save says why in the system's words, whichever way it was
// writing; a save that worked says nothing.
TEST(AtomicFile, AFailedSaveTellsTheSystemsReason) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "taken");
    spill(dir / "plain.cfg", "old\n");
    spill(dir / "linked.flt", "old\n");
    std::filesystem::create_hard_link(dir / "linked.flt", dir / "other.flt");
    const std::string large(64 * 1024, 'x');
    struct Case {
        const char* name;
        std::filesystem::path target;
        std::string content;
        int error;
    };
    const Case cases[] = {
        {"saved", dir / "new.cfg", "text", 0},
        {"a folder in the way", dir / "taken", "text", EISDIR},
        {"a missing folder", dir / "missing" / "file.cfg", "text", ENOENT},
        {"a full disk, replacing", dir / "plain.cfg", large, EFBIG},
        {"a full disk, in place", dir / "linked.flt", large, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code reason = std::make_error_code(std::errc::io_error);
        FileSizeLimit limit(4096);
        const SaveStatus status = saveWholeFile(c.target, {c.content}, reason);
        EXPECT_EQ(status == SaveStatus::Saved, c.error == 0);
        EXPECT_EQ(reason.value(), c.error) << reason.message();
    }
    EXPECT_EQ(slurp(dir / "plain.cfg"), "old\n");
    EXPECT_EQ(slurp(dir / "linked.flt"), "old\n");
}

TEST(AtomicFile, AFullDiskKeepsAHardLinkedFileIntact) {
    TempFolder dir;
    const auto file = dir / "linked.flt";
    spill(file, "1\n0\n1\n");
    std::filesystem::create_hard_link(file, dir / "other.flt");
    {
        FileSizeLimit limit(4096);
        EXPECT_EQ(saveWholeFile(file, {std::string(64 * 1024, '1')}), SaveStatus::WriteFailed);
    }
    EXPECT_EQ(slurp(file), "1\n0\n1\n");
    EXPECT_EQ(slurp(dir / "other.flt"), "1\n0\n1\n");
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"linked.flt", "other.flt"}));
}

// The replacement keeps the owner, group and mode of another user's file;
// where the saving user cannot give a new file that owner, the file is
// written in place instead.
TEST(AtomicFile, KeepsTheOwnerOfAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
    TempFolder dir;
    openToAll(dir.path());
    const auto theirs = dir / "theirs.cfg";
    spill(theirs, "old");
    ASSERT_EQ(::chown(theirs.c_str(), test::NobodyId, test::NobodyId), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0604), 0);
    ASSERT_TRUE(saveWholeFile(theirs, "by root"));
    EXPECT_EQ(slurp(theirs), "by root");
    EXPECT_EQ(statOf(theirs).st_uid, test::NobodyId);
    EXPECT_EQ(statOf(theirs).st_gid, test::NobodyId);
    EXPECT_EQ(modeOf(theirs), 0604u);

    const auto roots = dir / "shared.cfg";
    spill(roots, "old and longer");
    ASSERT_EQ(::chmod(roots.c_str(), 0666), 0);
    EXPECT_EQ(test::runUnprivileged([&] { return saveWholeFile(roots, "by nobody") ? 0 : 1; }), 0);
    EXPECT_EQ(slurp(roots), "by nobody");
    EXPECT_EQ(statOf(roots).st_uid, 0u);
    EXPECT_EQ(modeOf(roots), 0666u);
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"shared.cfg", "theirs.cfg"}));
}

// Permissions as an ordinary user sees them.
TEST(AtomicFile, UnwritableFilesAndFoldersAsAnOrdinaryUser) {
    TempFolder dir;
    openToAll(dir.path());
    const auto closed = dir / "closed";
    std::filesystem::create_directory(closed);
    spill(closed / "open.cfg", "old");
    openToAll(closed / "open.cfg", 0666);
    openToAll(closed, 0555);  // no new file may be created in it
    spill(dir / "readonly.cfg", "keep");
    openToAll(dir / "readonly.cfg", 0444);

    const int result = test::runUnprivileged([&] {
        int failures = 0;
        // The file itself may be written: it is, in place.
        failures += saveWholeFile(closed / "open.cfg", {"new"}) != SaveStatus::Saved;
        // No new file in a closed folder, no write to a read-only file.
        failures += saveWholeFile(closed / "new.cfg", {"x"}) != SaveStatus::CannotOpen;
        failures += saveWholeFile(dir / "readonly.cfg", {"x"}) != SaveStatus::CannotOpen;
        return failures;
    });
    openToAll(closed);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(slurp(closed / "open.cfg"), "new");
    EXPECT_EQ(slurp(dir / "readonly.cfg"), "keep");
    EXPECT_EQ(entriesOf(closed), std::vector<std::string>{"open.cfg"});
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"closed", "readonly.cfg"}));
}

// Names with spaces and non-ASCII letters, the longest name a folder takes
// (the temporary name stays short), and long paths.
TEST(AtomicFile, SavesUnderAnyValidName) {
    TempFolder dir;
    std::filesystem::path deep = dir.path();
    for (int level = 0; level < 16; ++level) deep /= std::string(200, static_cast<char>('a' + level));
    std::filesystem::create_directories(deep);
    std::filesystem::path tooLong = deep;  // more than the 4096 bytes of PATH_MAX
    for (int level = 0; level < 5; ++level) tooLong /= std::string(200, 'z');
    struct Case {
        std::filesystem::path target;
        SaveStatus expected;
    };
    const Case cases[] = {
        {dir / "my settings.stx", SaveStatus::Saved},
        {dir / "Réglages ♪ 歌.stx", SaveStatus::Saved},
        {dir / (std::string(251, 'n') + ".stx"), SaveStatus::Saved},
        {deep / "long path.equ", SaveStatus::Saved},
        {dir / (std::string(252, 'n') + ".stx"), SaveStatus::CannotOpen},  // 256 bytes: too long
        {tooLong / "past PATH_MAX.equ", SaveStatus::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string().size());
        EXPECT_EQ(saveWholeFile(c.target, {"content"}), c.expected);
        if (c.expected == SaveStatus::Saved) {
            EXPECT_EQ(slurp(c.target), "content");
            EXPECT_EQ(saveWholeFile(c.target, {"again"}), SaveStatus::Saved);
            EXPECT_EQ(slurp(c.target), "again");
        }
    }
    EXPECT_EQ(entriesOf(deep), std::vector<std::string>{"long path.equ"});
}

TEST(AtomicFile, ReadFileContentTellsWhatThePathIs) {
    TempFolder dir;
    std::string text;
    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    spill(dir / "vanishing", "here");
    std::filesystem::remove(dir / "vanishing");  // gone between the dialog and the read
    spill(dir / "secret", "hidden");
    openToAll(dir.path());
    openToAll(dir / "secret", 0600);

    EXPECT_EQ(readFileContent(dir / "vanishing", text), ReadStatus::Missing);
    EXPECT_EQ(readFileContent(dir / "vanishing" / "below", text), ReadStatus::Missing);
    EXPECT_EQ(readFileContent(dir.path(), text), ReadStatus::NotRegular);
    EXPECT_EQ(readFileContent(fifo, text), ReadStatus::NotRegular) << "a FIFO without a writer does not block";
    EXPECT_EQ(test::runUnprivileged([&] {
                  std::string content;
                  return readFileContent(dir / "secret", content) == ReadStatus::Failed && content.empty() ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(text.empty());
}

TEST(AtomicFile, ReadWholeFileTellsAMissingFileFromAnUnreadableOne) {
    TempFolder dir;
    std::string text = "stale";
    bool missing = false;
    EXPECT_FALSE(readWholeFile(dir / "none", text, missing));
    EXPECT_TRUE(missing);
    EXPECT_TRUE(text.empty());

    EXPECT_FALSE(readWholeFile(dir.path(), text, missing));
    EXPECT_FALSE(missing);

    const std::string binary("a\0b\r\n\xff", 6);
    spill(dir / "f", binary);
    EXPECT_TRUE(readWholeFile(dir / "f", text, missing));
    EXPECT_EQ(text, binary);
}

}  // namespace
}  // namespace reviv
