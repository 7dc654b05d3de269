// What a hostile user tries on the converter, as one table: every input and
// command line with the exit status, a line it must print, the files that
// must keep their bytes and the files that must not be there afterwards.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ConvertProgram.h"
#include "testsupport/Melody.h"
#include "testsupport/Mp3Damage.h"
#include "testsupport/SoundFiles.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

using namespace cli_test;
namespace fs = std::filesystem;

// The length of 26 is given explicitly because the literal holds NUL bytes, and a plain const
// char* constructor would stop at the first of them. It serves as a MIDI file that already exists
// (earlier.mid, out3/quiet.mid).
const std::string kMidiFile("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26);

// Mono float frames: each sample is divided by 32768, so the melody's amplitude of 12000 becomes
// about 0.366.
std::vector<float> melodyFrames(int rate) {
    std::vector<float> frames;
    for (int16_t s : test::renderMelody(kMelody, kMelodyMs, rate, 12000)) frames.push_back(static_cast<float>(s) / 32768.0f);
    return frames;
}

// Keeps the first half of a file, as a copy that stopped half-way does.
void cutInHalf(const std::string& file) { fs::resize_file(file, fs::file_size(file) / 2); }

// Overwrites `count` bytes in the middle of a file.
void damage(const std::string& file, size_t count) {
    // Opening with in | out does not truncate, so the file keeps its size and only the overwritten
    // bytes change.
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(fs::file_size(file) / 2));
    // Writes count bytes of 0x55 in place, starting at the middle byte.
    f << std::string(count, '\x55');
}

class HostileInputs : public ConvertProgram {};

// The cases run one after another in the same folder and share its files. That is why each case
// writes to its own output name (cut1.mid..cut5.mid, g1.mid..g4.mid): an absence check cannot then
// be satisfied or broken by another case.
TEST_F(HostileInputs, NothingIsHarmedAndNothingFailsSilently) {
    // Shared by the cases: a melody, a quiet file, a settings file, a MIDI file.
    writeMelody(path("a.wav"));
    writeMelody(path("b.wav"));
    writeMelody(path("other.wav"));
    // One second of zeros at 11025 Hz serves as the silent input for the stale-output case, whose
    // expected status is 3.
    ASSERT_TRUE(test::writeWave(path("quiet.wav"), std::vector<int16_t>(11025, 0), 11025));
    std::ofstream(path("my.stx")) << "[Default]\nVolume=90\n";
    std::ofstream(path("earlier.mid"), std::ios::binary) << kMidiFile;
    const auto q = [&](const std::string& name) { return cli_test::quoted(path(name)); };

    // The status is compared exactly, but the message is only searched for. An empty message
    // always matches, because find("") returns 0, so the "= form" case checks the status alone.
    struct Case {
        const char* name;
        std::function<void()> make;  // the files of this case
        std::string args;
        int status;
        std::string message;              // printed on standard error
        std::vector<std::string> intact;  // keep their bytes
        std::vector<std::string> absent;  // are not there afterwards
    };
    // The returned lambda runs later, from the loop, after cutFile has returned. So format and
    // name are captured by value, and `this` is captured for path().
    const auto cutFile = [&](test::SoundFormat format, const std::string& name) {
        return [=, this] {
            ASSERT_TRUE(test::writeSoundFile(path(name), format, 22050, 1, melodyFrames(22050)));
            cutInHalf(path(name));
        };
    };
    // The shared message expected from every cut-short case of AIFF, AIFC, AU, W64 and CAF.
    const std::string claims = "before the end of the sample data its header claims";
    const Case cases[] = {
        // Files harmed.
        {"batch output linked to another input", [&] {
             fs::create_directories(path("out1"));
             // Converting a.wav and b.wav into out1 would write b.mid through this link onto
             // a.wav. The run must fail with status 1 and leave a.wav's bytes unchanged.
             fs::create_symlink(path("a.wav"), path("out1/b.mid"));
         }, "--force " + q("a.wav") + " " + q("b.wav") + " --out-dir " + q("out1"), 1, "is the input file", {"a.wav"}, {}},
        {"batch output linked to the settings file", [&] {
             fs::create_directories(path("out2"));
             // Here out2/a.mid points at the settings file passed with --settings, so writing
             // a.mid would overwrite my.stx.
             fs::create_symlink(path("my.stx"), path("out2/a.mid"));
         }, "--force --settings " + q("my.stx") + " " + q("a.wav") + " --out-dir " + q("out2"), 1,
         "is the settings file", {"my.stx"}, {}},
        {"output is another settings file", [] {}, q("a.wav") + " " + q("my.stx"), 2, "is not a MIDI file", {"my.stx"}, {}},
        {"output is another audio file", [] {}, "--force " + q("a.wav") + " " + q("other.wav"), 2,
         "is not a MIDI file", {"other.wav"}, {}},
        {"output links to an audio file", [&] { fs::create_symlink(path("other.wav"), path("link.mid")); },
         q("a.wav") + " " + q("link.mid"), 2, "is a link to a file that is not a MIDI file", {"other.wav"}, {}},
        {"output links to nothing", [&] { fs::create_symlink(path("nowhere/x.mid"), path("dangling.mid")); },
         q("a.wav") + " " + q("dangling.mid"), 2, "symbolic link to nothing", {}, {"nowhere"}},
        {"an existing MIDI file needs --force", [] {}, q("a.wav") + " " + q("earlier.mid"), 2,
         "earlier.mid exists; --force replaces it", {"earlier.mid"}, {}},
#if REVIV_LIVE_MODE
        {"live record into a settings file", [] {},
         "live --settings " + q("my.stx") + " --record " + q("my.stx"), 2, "is the settings file", {"my.stx"}, {}},
#endif
        {"stale output removed under --force", [&] {
             fs::create_directories(path("out3"));
             // A MIDI file from an earlier run sits where the silent quiet.wav would write. With
             // --force it must be gone afterwards, and the run must return 3.
             std::ofstream(path("out3/quiet.mid"), std::ios::binary) << kMidiFile;
         }, "--force " + q("quiet.wav") + " --out-dir " + q("out3"), 3, "removed the earlier", {}, {"out3/quiet.mid"}},
        // Failures that look like success.
        {"original WAV layout cut short", [&] {
             // Mono 16-bit at 11025 Hz is one of the WAV layouts the reader accepts, so the cut is
             // met by the original reader and not by a decoder.
             writeMelody(path("cut.wav"), 11025);
             cutInHalf(path("cut.wav"));
         }, q("cut.wav") + " " + q("cut.mid"), 1, "the file ends before its sample data does", {}, {"cut.mid"}},
        {"AIFF cut short", cutFile(test::SoundFormat::Aiff, "cut.aiff"), q("cut.aiff") + " " + q("cut1.mid"), 1, claims,
         {}, {"cut1.mid"}},
        {"AIFC cut short", cutFile(test::SoundFormat::Aifc, "cut.aifc"), q("cut.aifc") + " " + q("cut2.mid"), 1, claims,
         {}, {"cut2.mid"}},
        {"AU cut short", cutFile(test::SoundFormat::Au, "cut.au"), q("cut.au") + " " + q("cut3.mid"), 1, claims, {},
         {"cut3.mid"}},
        {"W64 cut short", cutFile(test::SoundFormat::W64, "cut.w64"), q("cut.w64") + " " + q("cut4.mid"), 1, claims, {},
         {"cut4.mid"}},
        {"CAF cut short", cutFile(test::SoundFormat::Caf, "cut.caf"), q("cut.caf") + " " + q("cut5.mid"), 1, claims, {},
         {"cut5.mid"}},
        {"Ogg with damaged bytes", [&] {
             ASSERT_TRUE(test::writeSoundFile(path("bad.ogg"), test::SoundFormat::OggVorbis, 22050, 1, melodyFrames(22050)));
             // Overwrites 200 bytes in the middle of the Ogg file; the expected message names the
             // byte where the failure is found.
             damage(path("bad.ogg"), 200);
         }, q("bad.ogg") + " " + q("bad.mid"), 1, "bad.ogg: the file ends inside the Ogg page at byte", {}, {"bad.mid"}},
        {"a cut WAV is no kept output of a shard", [&] {
             fs::create_directories(path("in4"));
             writeMelody(path("in4/cut.wav"), 11025);
             // The cut WAV is the only input of the shard, so the batch fails with status 1 and no
             // out4/cut.mid may remain.
             cutInHalf(path("in4/cut.wav"));
         }, "--shard 0/1 -r " + q("in4") + " --out-dir " + q("out4"), 1, "failed: " + path("in4/cut.wav"), {},
         {"out4/cut.mid"}},
        {"broken link below -r", [&] {
             fs::create_directories(path("in5"));
             writeMelody(path("in5/a.wav"));
             // gone.wav points at a file that does not exist. The run returns 1 even though
             // in5/a.wav is a good input.
             fs::create_symlink(path("in5/none.wav"), path("in5/gone.wav"));
         }, "-r " + q("in5") + " --out-dir " + q("out5"), 1, "gone.wav: a symbolic link to nothing", {}, {}},
        {"settings of binary garbage", [&] { std::ofstream(path("junk.stx")) << std::string("\x01\x00\xFFjunk", 7); },
         "--settings " + q("junk.stx") + " " + q("a.wav") + " " + q("g1.mid"), 0, "is not a settings file", {}, {}},
        {"settings with a misspelled section", [&] { std::ofstream(path("typo.stx")) << "[Defualt]\nVolume=90\n"; },
         "--settings " + q("typo.stx") + " " + q("a.wav") + " " + q("g2.mid"), 0,
         "typo.stx:1: [Defualt] is not a section this program reads", {}, {}},
        {"settings value out of range", [&] { std::ofstream(path("range.stx")) << "[Default]\nPitch Bend Range=100\n"; },
         "--settings " + q("range.stx") + " " + q("a.wav") + " " + q("g3.mid"), 0,
         "range.stx:2: Pitch Bend Range=100 is outside 1..24: 2 is used", {}, {}},
        {"settings file far too large", [&] { fs::resize_file((std::ofstream(path("huge.stx")), path("huge.stx")), 3 << 20); },
         "--settings " + q("huge.stx") + " " + q("a.wav") + " " + q("g4.mid"), 2, "a settings file is a few kilobytes",
         {}, {"g4.mid"}},
        // Messages and options.
        {"control characters in a name", [] {}, cli_test::quoted(path("none\n  failed: \x1b[2Jx.wav")) + " " + q("n.mid"), 1,
         "none\\n  failed: \\x1B[2Jx.wav", {}, {"n.mid"}},
        {"a usage error is one line", [] {}, "--loud " + q("a.wav") + " " + q("u.mid"), 2,
         "unknown option --loud\nTry 'revivaruvivodi-convert --help' for more.\n", {}, {"u.mid"}},
        {"a repeated option is refused", [] {}, "--preset voice --preset auto " + q("a.wav") + " " + q("r.mid"), 2,
         "--preset is given twice", {}, {"r.mid"}},
        {"the = form of long options", [] {}, "--preset=auto --spectrum-height=144 " + q("a.wav") + " " + q("eq.mid"), 0,
         "", {}, {}},
        {"a missing preset lists the presets", [] {}, "--preset opera " + q("a.wav") + " " + q("o.mid"), 2,
         "no preset named opera (the presets: auto, bowed", {}, {"o.mid"}},
        {"inspect names a missing file", [] {}, "inspect " + q("none.mid"), 1, "No such file or directory", {}, {}},
        {"inspect of a folder", [&] { fs::create_directories(path("dir.mid")); }, "inspect " + q("dir.mid"), 1,
         "is a folder", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        std::map<std::string, std::string> before;
        // Snapshots the bytes of the intact files before the run, to compare with them afterwards.
        for (const std::string& name : c.intact) before[name] = readText(path(name));
        // The timeout prefix ends a run that hangs. Its exit status then differs from every
        // expected one.
        const ProgramRun r = run(c.args, "timeout 60 ");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        for (const auto& [name, bytes] : before) EXPECT_EQ(readText(path(name)), bytes) << name;
        // symlink_status makes a dangling link count as present, where plain exists would follow
        // it and report false.
        for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(fs::symlink_status(path(name)))) << name;
    }
    // No temporary file anywhere.
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
        EXPECT_EQ(entry.path().extension(), entry.path().extension() == ".tmp" ? ".none" : entry.path().extension())
            << entry.path();
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one byte after each match, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// What the MP3 decoder writes to standard error comes once under the file's
// name, alone and in a batch of conversions at once: damaged frames fail the
// file, a remark about a file read to its end is listed with it.
TEST_F(HostileInputs, DecoderReportsComeOnceUnderTheFileName) {
    fs::create_directories(path("in"));
    // Three WAVs plus the two MP3s below make the five files of the batch summary.
    for (const char* name : {"in/a.wav", "in/b.wav", "in/c.wav"}) writeMelody(path(name));
    const std::string damaged = path("in/damaged.mp3");
    ASSERT_TRUE(test::writeSoundFile(damaged, test::SoundFormat::Mp3, 22050, 1, melodyFrames(22050)));
    ASSERT_TRUE(test::damageMp3Frames(damaged, 7));
    const std::string trailing = path("in/trailing.mp3");
    ASSERT_TRUE(test::writeSoundFile(trailing, test::SoundFormat::Mp3, 22050, 1, melodyFrames(22050)));
    // Appends 3000 bytes after the MP3 data. The decoder remarks on the stream size, but the file
    // still converts.
    std::ofstream(trailing, std::ios::binary | std::ios::app) << std::string(3000, 'U');

    // The damaged file alone comes first: status 1, one report under its name, and no output file.
    const ProgramRun one = run(cli_test::quoted(damaged) + " " + cli_test::quoted(path("one.mid")), "timeout 60 ");
    EXPECT_EQ(one.status, 1) << one.err;
    EXPECT_EQ(occurrences(one.err, damaged + ": the decoder reported: "), 1u) << one.err;
    EXPECT_EQ(one.err.find("[src/"), std::string::npos) << one.err;
    EXPECT_FALSE(fs::exists(path("one.mid")));

    // Three parallel jobs over the folder, with a longer limit for the batch.
    const ProgramRun batch =
        run("--jobs 3 -r " + cli_test::quoted(path("in")) + " --out-dir " + cli_test::quoted(path("out")), "timeout 120 ");
    EXPECT_EQ(batch.status, 1) << batch.err;
    // Four converted: the three WAVs and trailing.mp3. The damaged MP3 is the one failure.
    EXPECT_NE(batch.err.find("5 files: 4 converted, 0 nothing recorded, 1 failed"), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("failed: " + damaged + "\n"), std::string::npos) << batch.err;
    EXPECT_EQ(occurrences(batch.err, damaged + ": the decoder reported: "), 1u) << batch.err;
    EXPECT_NE(batch.err.find("converted with notes: " + trailing + "\n  " + trailing +
                             ": the decoder reported: Xing stream size off"),
              std::string::npos)
        << batch.err;
    // Exactly two reports in all, one per MP3, so no job repeats another's report.
    EXPECT_EQ(occurrences(batch.err, "the decoder reported: "), 2u) << batch.err;
    EXPECT_EQ(batch.err.find("[src/"), std::string::npos) << batch.err;
    EXPECT_EQ(batch.err.find("Warning:"), std::string::npos) << batch.err;
    EXPECT_FALSE(fs::exists(path("out/damaged.mid")));
    EXPECT_TRUE(fs::exists(path("out/trailing.mid")));
}

// The output of inspect going nowhere is a failure, not a listing.
TEST_F(HostileInputs, InspectFailsWhenItsOutputCannotBeWritten) {
    writeMelody(path("a.wav"));
    // Converts first, so that inspect has a valid MIDI file to list.
    ASSERT_EQ(run(cli_test::quoted(path("a.wav")) + " " + cli_test::quoted(path("a.mid"))).status, 0);
    // Built by hand rather than with run(), because run() sends standard output to a file. Writes
    // to /dev/full fail with "no space left on device".
    const std::string command =
        cli_test::quoted(program_) + " inspect " + cli_test::quoted(path("a.mid")) + " >/dev/full 2>" + cli_test::quoted(path("err"));
    const int raw = std::system(command.c_str());
    // A run ended by a signal gives -1 and fails the check, as in run().
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_NE(readText(path("err")).find("cannot write the listing"), std::string::npos) << readText(path("err"));
}

}  // namespace
}  // namespace reviv
