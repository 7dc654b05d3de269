/*
 * Implements the shared fixture and helpers declared in the header. SetUp gives each test its own
 * new folder in the system temporary directory, and TearDown removes it with everything inside.
 * run builds one shell command that starts the converter with both output streams sent to files in
 * that folder, waits for it, and reads those files back. asOtherUser changes program_, so it has
 * to be called before the runs it should affect. readMidi gathers notes, programs, bends and
 * controller changes in file order, and expectMelodyNotes compares the notes with kMelody on the 5
 * ms tick grid.
 */
#include "ConvertProgram.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "playback/SmfReader.h"
#include "testsupport/WaveFiles.h"

namespace reviv::cli_test {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A file that is missing or unreadable gives an empty string, which
// callers then treat as a mismatch.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Inside shell single quotes, spaces, `$` and control characters are passed as they are, so each
// path stays one argument.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

void ConvertProgram::SetUp() {
    std::random_device rd;
    // Two random_device draws, appended as decimal text, make the folder name unlikely to collide
    // with another test process running at the same time.
    dir_ = fs::temp_directory_path() / ("reviv-cli-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
}

void ConvertProgram::TearDown() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing from
    // TearDown.
    fs::remove_all(dir_, ec);
}

ProgramRun ConvertProgram::run(const std::string& args, const std::string& prefix) const {
    // The prefix comes first so that a wrapper such as "timeout 60 " starts the program. Each run
    // overwrites the stdout and stderr files left by the run before it.
    const std::string command = prefix + " " + quoted(program_) + " " + args + " >'" + path("stdout") + "' 2>'" +
                                path("stderr") + "'";
    const int raw = std::system(command.c_str());
    ProgramRun r;
    // A program ended by a signal gets -1, which is never a valid exit code, so it fails any
    // status expectation.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readText(path("stdout"));
    r.err = readText(path("stderr"));
    return r;
}

std::string ConvertProgram::asOtherUser() {
    // When not running as root, the prefix is empty and program_ is left alone, so the runs stay
    // as the current user.
    if (::geteuid() != 0) return "";
    const fs::path copy = dir_ / "program";
    // The copy is made once per test folder, and later calls reuse it.
    if (!fs::exists(copy)) fs::copy_file(REVIV_CONVERT_EXE, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // The folder becomes writable by everyone, so the other user can create the output, stdout and
    // stderr files in it.
    fs::permissions(dir_, fs::perms::all);
    program_ = copy.string();
    std::string prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups env";
    // A sanitizer's options may name a suppression file inside the checkout.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        std::istringstream words(value);
        std::string options, word;
        while (words >> word) {
            const std::string key = "suppressions=";
            // rfind with start position 0 only matches at the front, so this tests whether the
            // word begins with the key.
            if (word.rfind(key, 0) == 0) {
                const fs::path file = word.substr(key.size());
                const fs::path own = dir_ / (std::string(name) + ".supp");
                std::error_code ec;
                fs::copy_file(file, own, fs::copy_options::overwrite_existing, ec);
                fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read, ec);
                // For example, "suppressions=/src/x.supp" under LSAN_OPTIONS becomes
                // "suppressions=<folder>/LSAN_OPTIONS.supp". Copy failures are put in ec, not
                // thrown.
                word = key + own.string();
            }
            options += (options.empty() ? "" : " ") + word;
        }
        // The rebuilt words are joined by single spaces and quoted as one NAME=value assignment
        // for env.
        prefix += " " + quoted(std::string(name) + "=" + options);
    }
    return prefix;
}

ReadBack readMidi(const std::string& file) {
    std::unique_ptr<SmfReader> reader;
    ReadBack r;
    // EXPECT rather than ASSERT, so the function can still return. Without a reader it returns an
    // empty ReadBack, and the callers' size checks fail instead of crashing.
    EXPECT_EQ(SmfReader::openFile(file, reader), SmfResult::ReadOk) << file;
    if (!reader) return r;
    r.format = reader->format();
    r.tracks = reader->trackCount();
    r.division = reader->division();
    reader->resetTracks();
    SmfEvent e;
    while (reader->nextEvent(SmfReader::NoLimit, e) == SmfResult::ReadOk) {
        const int kind = e.status & 0xF0;
        // A note-on with velocity 0 is recorded as a note-off, as the MIDI convention has it.
        if (kind == 0x90 || kind == 0x80)
            r.notes.push_back({reader->position(), e.data1, kind == 0x90 && e.data2 > 0});
        if (kind == 0xC0) r.programs.push_back(e.data1);
        // The two 7-bit data bytes form the 14-bit bend with data1 as the low part: data1 0 and
        // data2 64 give 8192, the centre. `after` is the number of notes read so far.
        if (kind == 0xE0) r.bends.push_back({reader->position(), e.status, e.data1 | (e.data2 << 7), r.notes.size()});
        // A controller packs as number * 1000 + value: controller 101 with value 0 gives 101000.
        if (kind == 0xB0) r.controls.push_back({reader->position(), e.status, e.data1 * 1000 + e.data2, r.notes.size()});
    }
    return r;
}

void writeMelody(const std::string& file, int rate) {
    ASSERT_TRUE(test::writeWave(file, test::renderMelody(kMelody, kMelodyMs, rate, 12000), rate));
}

void expectMelodyNotes(const ReadBack& midi, int lateTicks) {
    std::vector<NoteEvent> ons, offs;
    // The split keeps file order within ons and within offs, so the k-th of each lines up with the
    // k-th melody note.
    for (const NoteEvent& e : midi.notes) (e.on ? ons : offs).push_back(e);
    ASSERT_EQ(ons.size(), kMelody.size());
    ASSERT_EQ(offs.size(), kMelody.size());
    for (size_t k = 0; k < kMelody.size(); ++k) {
        SCOPED_TRACE("note " + std::to_string(k));
        EXPECT_EQ(ons[k].note, kMelody[k].midiNote);
        EXPECT_EQ(offs[k].note, kMelody[k].midiNote);
        // Five ms per tick: the note at 700 ms lasting 400 ms gives start tick 140 and end tick
        // 220. With lateTicks 14, its note-on must fall within ticks 140..154.
        const int startTick = kMelody[k].startMs / 5;
        const int endTick = (kMelody[k].startMs + kMelody[k].durationMs) / 5;
        EXPECT_GE(static_cast<int>(ons[k].tick), startTick);
        EXPECT_LE(static_cast<int>(ons[k].tick), startTick + lateTicks);
        EXPECT_GE(static_cast<int>(offs[k].tick), endTick);
        EXPECT_LE(static_cast<int>(offs[k].tick), endTick + lateTicks);
    }
}

}  // namespace reviv::cli_test
