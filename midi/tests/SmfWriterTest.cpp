/*
 * Tests for `SmfWriter::save` and `checkDocument`, each run in a fresh temporary folder. They
 * check that the target's extension picks between the bare file image and a RIFF form that adds a
 * 20-byte header. They also check the RIFF size fields, the refusal of documents without data,
 * targets that cannot be opened, and that a write failing under a file-size limit leaves the old
 * file and no stray file. Further tests check that overwriting keeps permissions and that FIFOs,
 * hard links and symbolic links stay what they are. The last test ties the recorder's modified
 * flag to a successful save.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include "FakeDocument.h"
#include "RecorderRig.h"
#include "testsupport/FileBytes.h"
#include "testsupport/SmfBuilder.h"
#include "midi/SmfWriter.h"

namespace reviv {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class SaveFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder name joins the test name and the process id, so separate test processes do
        // not share a folder.
        folder = fs::temp_directory_path() /
                 ("reviv-save-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        // Clearing first removes anything left from an earlier run under the same name.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        // Sorting makes comparisons against expected name lists independent of directory iteration
        // order.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The temporary stream is flushed and closed when the statement ends.
    static void writeText(const std::string& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string readText(const std::string& p) {
        const auto bytes = test::readFile(p);
        return std::string(bytes.begin(), bytes.end());
    }

    // A loaded document of the given odd or even size.
    static void load(test::FakeDocument& doc, std::vector<uint8_t> extraText = {}) {
        // The text event's length is a single byte, which reads as a var-len length only below
        // 128; callers pass at most 100 bytes.
        std::vector<uint8_t> track = {0x00, 0xFF, 0x01, static_cast<uint8_t>(extraText.size())};
        track.insert(track.end(), extraText.begin(), extraText.end());
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
        // The image is 30 bytes plus the text: a 14-byte header, an 8-byte chunk header, and 8
        // bytes of track events around the text.
        const auto file = test::smfFile(1, 120, {track});
        ASSERT_TRUE(doc.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
    }

    fs::path folder;
};

TEST_F(SaveFolder, ExtensionChoosesBareFileOrRiffForm) {
    struct Case {
        const char* name;
        bool riff;
    };
    // Only the last extension counts, and it is compared without regard to case; "rmix" and a bare
    // "rmi" name give the plain file.
    const Case cases[] = {{"song.mid", false}, {"song.rmi", true},  {"SONG.RMI", true},   {"song.Rmi", true},
                          {"song.txt", false}, {"song", false},     {"song.rmi.mid", false}, {"song.mid.rmi", true},
                          {"song.rmix", false}, {"rmi", false}};
    test::FakeDocument doc;
    load(doc, {'x'});
    const std::vector<uint8_t> image = doc.bytes();
    for (const Case& c : cases) {
        EXPECT_EQ(SmfWriter::isRiffName(c.name), c.riff) << c.name;
        const SaveResult r = SmfWriter::save(doc, path(c.name));
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        EXPECT_TRUE(r.message.empty());
        const std::vector<uint8_t> saved = test::readFile(path(c.name));
        if (!c.riff) {
            EXPECT_EQ(saved, image) << c.name;
            continue;
        }
        // The RIFF form prefixes "RIFF", a size, "RMID", "data" and a second size, at 4 bytes
        // each.
        ASSERT_EQ(saved.size(), image.size() + 20) << c.name;
        EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(saved.begin() + 8, saved.begin() + 16), "RMIDdata");
        EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 20, saved.end()), image) << c.name;
    }
    // A folder whose name has a dot does not lend its extension.
    fs::create_directories(folder / "take.rmi");
    // The path's last component, "song", has no extension of its own.
    EXPECT_FALSE(SmfWriter::isRiffName(path("take.rmi/song")));
}

TEST_F(SaveFolder, RiffSizesCountTheImageWithoutPad) {
    // Text lengths 0, 1, 2 and 7 give images of 30, 31, 32 and 37 bytes.
    for (size_t text : {0u, 1u, 2u, 7u}) {  // images of odd and even length
        test::FakeDocument doc;
        load(doc, std::vector<uint8_t>(text, 'a'));
        const uint32_t n = doc.imageSize();
        ASSERT_TRUE(SmfWriter::save(doc, path("x.rmi")).ok);
        const std::vector<uint8_t> saved = test::readFile(path("x.rmi"));
        ASSERT_EQ(saved.size(), n + 20u) << "image of " << n;
        const auto le = [&saved](size_t at) {
            // The top byte is widened to uint32_t so the 24-bit shift is done unsigned.
            return saved[at] | (saved[at + 1] << 8) | (saved[at + 2] << 16) | (uint32_t{saved[at + 3]} << 24);
        };
        // The RIFF size counts "RMID", the data chunk header and the image, and no pad byte for an
        // odd length; for 31 bytes that is 43.
        EXPECT_EQ(le(4), n + 12) << "image of " << n;
        EXPECT_EQ(le(16), n) << "image of " << n;
    }
}

TEST_F(SaveFolder, DocumentWithoutDataIsNotSaved) {
    test::FakeDocument closed;
    EXPECT_STREQ(SmfWriter::checkDocument(closed), "No data for saving.");
    EXPECT_EQ(SmfWriter::save(closed, path("a.mid")).message, "No data for saving.");
    test::FakeDocument noImage;
    load(noImage);
    noImage.noImage = true;
    EXPECT_STREQ(SmfWriter::checkDocument(noImage), "Invalid data for saving.");
    EXPECT_EQ(SmfWriter::save(noImage, path("a.mid")).message, "Invalid data for saving.");
    // An empty folder shows that neither refused document created a file.
    EXPECT_TRUE(entries().empty());
    test::FakeDocument fine;
    load(fine);
    // A null message means the document may be saved.
    EXPECT_EQ(SmfWriter::checkDocument(fine), nullptr);
}

TEST_F(SaveFolder, TargetThatCannotBeOpenedIsLeftAlone) {
    test::FakeDocument doc;
    load(doc);
    fs::create_directories(folder / "taken.mid");
    writeText(path("taken.mid/inside"), "keep");
    struct Case {
        std::string target;
    };
    // The three targets are a directory holding a file, a path whose parent folder does not exist,
    // and an empty path.
    const Case cases[] = {{path("taken.mid")}, {path("missing/song.mid")}, {""}};
    for (const Case& c : cases) {
        const SaveResult r = SmfWriter::save(doc, c.target);
        EXPECT_FALSE(r.ok) << c.target;
        // The message repeats the target as given, even when it is empty.
        EXPECT_EQ(r.message, "Can't open file for saving: " + c.target);
    }
    // The directory's contents stay as they were.
    EXPECT_EQ(readText(path("taken.mid/inside")), "keep");
    EXPECT_EQ(entries(), std::vector<std::string>{"taken.mid"});
}

TEST_F(SaveFolder, FailedWriteKeepsTheOldFileAndLeavesNoPartialFile) {
    test::FakeDocument doc;
    load(doc, std::vector<uint8_t>(100, 'z'));
    for (const char* name : {"old.mid", "old.rmi"}) {
        writeText(path(name), "the user's old file");
        // Writes beyond 64 bytes fail: the image needs more.
        struct sigaction ignore {}, previous {};
        // With SIGXFSZ ignored, going past the size limit makes the write return an error instead
        // of ending the process.
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &previous);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // 64 bytes is far below the 130-byte image, so the write must fail part way.
        small.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const SaveResult r = SmfWriter::save(doc, path(name));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &previous, nullptr);

        EXPECT_FALSE(r.ok) << name;
        EXPECT_EQ(r.message, "Attempt to save record failed.") << name;
        // The old content is intact, so the target was not truncated before the write succeeded.
        EXPECT_EQ(readText(path(name)), "the user's old file") << name;
        fs::remove(path(name));
        // With the target removed, an empty folder shows that no partial or temporary file was
        // left.
        EXPECT_TRUE(entries().empty()) << "left behind: " << (entries().empty() ? "" : entries()[0]);
    }
}

TEST_F(SaveFolder, OverwriteReplacesContentAndKeepsPermissions) {
    test::FakeDocument doc;
    load(doc);
    // The old text is longer than the new image, so any bytes the save failed to cut off would
    // show in the comparison.
    writeText(path("song.mid"), "older and longer than the new document, by far, really, much longer");
    ASSERT_EQ(::chmod(path("song.mid").c_str(), 0640), 0);
    ASSERT_TRUE(SmfWriter::save(doc, path("song.mid")).ok);
    EXPECT_EQ(test::readFile(path("song.mid")), doc.bytes());
    struct stat st {};
    ASSERT_EQ(::stat(path("song.mid").c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits and compares only the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"song.mid"});
}

// A replacement would make a plain file of a FIFO and split a hard-linked
// file from its other name: the record is written into them instead.
TEST_F(SaveFolder, SavingOntoAFifoOrAHardLinkKeepsWhatTheTargetIs) {
    test::FakeDocument doc;
    load(doc);
    ASSERT_EQ(::mkfifo(path("pipe.mid").c_str(), 0600), 0);
    std::vector<uint8_t> received;
    // Opening a FIFO for writing blocks until a reader opens it, so the reader must run on its own
    // thread.
    std::thread reader([&] { received = test::readFile(path("pipe.mid")); });
    EXPECT_TRUE(SmfWriter::save(doc, path("pipe.mid")).ok);
    reader.join();
    EXPECT_EQ(received, doc.bytes());
    EXPECT_TRUE(fs::is_fifo(path("pipe.mid")));

    writeText(path("take.mid"), "an older take");
    fs::create_hard_link(path("take.mid"), path("same take.mid"));
    EXPECT_TRUE(SmfWriter::save(doc, path("take.mid")).ok);
    EXPECT_EQ(test::readFile(path("same take.mid")), doc.bytes());
    // A link count that is still 2 means the file was written in place, not replaced by a new
    // inode.
    EXPECT_EQ(fs::hard_link_count(path("take.mid")), 2u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"pipe.mid", "same take.mid", "take.mid"}));
}

TEST_F(SaveFolder, SavingThroughALinkWritesTheLinkedFile) {
    test::FakeDocument doc;
    load(doc);
    fs::create_directories(folder / "real");
    writeText(path("real/song.mid"), "old");
    fs::create_symlink(folder / "real" / "song.mid", folder / "link.mid");
    ASSERT_TRUE(SmfWriter::save(doc, path("link.mid")).ok);
    // The link stays a link, and the write lands in the file it points to.
    EXPECT_TRUE(fs::is_symlink(folder / "link.mid"));
    EXPECT_EQ(test::readFile(path("real/song.mid")), doc.bytes());
}

TEST_F(SaveFolder, RecorderClearsModifiedOnlyWhenTheFileIsWritten) {
    test::RecorderRig rig;
    // A take with one note between clocks 11025 and 22050 marks the record as modified.
    ASSERT_TRUE(rig.start(test::conversion()));
    rig.at(11025);
    rig.on(40);
    rig.at(22050);
    rig.off(40);
    ASSERT_EQ(rig.finish(test::conversion()).outcome, RecordOutcome::TrackAdded);
    ASSERT_TRUE(rig.recorder.recordModified());
    fs::create_directories(folder / "dir.mid");
    // Saving onto a directory fails, and the flag stays set.
    EXPECT_FALSE(rig.recorder.saveRecord(path("dir.mid")).ok);
    EXPECT_TRUE(rig.recorder.recordModified());
    EXPECT_TRUE(rig.recorder.saveRecord(path("take.mid")).ok);
    EXPECT_FALSE(rig.recorder.recordModified());
    // The saved bytes are the document's image.
    EXPECT_EQ(test::readFile(path("take.mid")), rig.document.bytes());
}

}  // namespace
}  // namespace reviv
