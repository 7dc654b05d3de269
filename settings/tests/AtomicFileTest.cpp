#include "settings/AtomicFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reviv {
namespace {

using test::entriesOf;
using test::slurp;
using test::spill;
using test::TempFolder;

// Lowers the largest file this process may write, as a full disk would stop a
// write half-way; restored when the scope ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

mode_t modeOf(const std::filesystem::path& p) {
    struct stat s {};
    ::stat(p.c_str(), &s);
    return s.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheContentAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const auto file = dir / "Revivaruvivodi.cfg";
    ASSERT_TRUE(replaceFileAtomically(file, "[Default]\nGate=1\n"));
    EXPECT_EQ(slurp(file), "[Default]\nGate=1\n");
    ASSERT_TRUE(replaceFileAtomically(file, "short\n"));
    EXPECT_EQ(slurp(file), "short\n");
    ASSERT_TRUE(replaceFileAtomically(file, ""));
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
        EXPECT_FALSE(replaceFileAtomically(file, large));
    }
    EXPECT_EQ(slurp(file), "[Default]\nGate=300\n");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Revivaruvivodi.cfg"});
}

TEST(AtomicFile, FailsCleanlyWhereNoFileCanBeWritten) {
    TempFolder dir;
    // A folder where the file should be: the rename fails after the write.
    std::filesystem::create_directory(dir / "taken");
    EXPECT_FALSE(replaceFileAtomically(dir / "taken", "text"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
    // A missing folder: nothing can be created.
    EXPECT_FALSE(replaceFileAtomically(dir / "missing" / "file.cfg", "text"));
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"taken"});
}

TEST(AtomicFile, KeepsPermissionsAndFollowsSymbolicLinks) {
    TempFolder dir;
    const auto real = dir / "real.cfg";
    spill(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink(real, dir / "link.cfg");

    ASSERT_TRUE(replaceFileAtomically(dir / "link.cfg", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.cfg"));
    EXPECT_EQ(slurp(real), "new");
    EXPECT_EQ(modeOf(real), 0640u);

    const mode_t mask = ::umask(022);
    ASSERT_TRUE(replaceFileAtomically(dir / "fresh.cfg", "x"));
    ::umask(mask);
    EXPECT_EQ(modeOf(dir / "fresh.cfg"), 0644u);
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
