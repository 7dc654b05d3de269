// The bash completion of the converter, run through bash-completion's own
// functions as a shell runs it on Tab: options, preset names from the
// program's folders, audio files for inputs, MIDI files for outputs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConvertProgram.h"

namespace reviv {
namespace {

using namespace cli_test;
namespace fs = std::filesystem;

// Loads bash-completion and the program's completion, then, in the folder
// given, completes the word at the place given of the words after them, the
// cursor at its end.
constexpr const char* kDriver = R"(
source /usr/share/bash-completion/bash_completion || exit 10
source "$1" || exit 11
cd "$2" || exit 12
COMP_CWORD=$3
shift 3
registered=$(complete -p revivaruvivodi-convert) || exit 13
function=${registered#*-F }
function=${function%% *}
COMP_WORDS=("$@")
COMP_LINE="$*"
upToCursor="${COMP_WORDS[*]:0:COMP_CWORD+1}"
COMP_POINT=${#upToCursor}
"$function" revivaruvivodi-convert "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

// Builds a fixed set of files in the test folder so that each Tab completion can be compared with
// a known list.
class Completion : public ConvertProgram {
protected:
    void SetUp() override {
        ConvertProgram::SetUp();
        // The names cover several cases: an upper-case audio extension, a name with a space, a
        // text file that is never offered, MIDI files with both extensions, a settings file, and a
        // subfolder.
        for (const char* name : {"song.wav", "Take.FLAC", "my song.ogg", "notes.txt", "old.mid", "other.rmi",
                                 "sub/inner.wav", "look.stx"}) {
            // The parent folder is created first so that "sub/inner.wav" can be written.
            fs::create_directories(fs::path(path(name)).parent_path());
            std::ofstream(path(name)) << "x";
        }
    }

    // The completions offered, sorted, for the word that starts with '^' (the
    // mark taken off), else for the last word.
    std::vector<std::string> complete(std::vector<std::string> words) {
        // In the driver, COMP_WORDS[0] is the program's name, so by default the cursor index
        // words.size() points at the last word. For a mark at k the index is k+1. For example,
        // {"song.wav", "^m", "--out-dir", "midi"} gives cursor 2, which completes "m".
        size_t cursor = words.size();
        for (size_t k = 0; k < words.size(); ++k)
            if (words[k].starts_with("^")) {
                words[k].erase(0, 1);
                cursor = k + 1;
            }
        // "bash" after the script becomes $0. The completion file, the folder and the cursor are
        // then $1 to $3, and the words from the program's name on become COMP_WORDS.
        std::vector<std::string> args = {"bash", "--norc", "--noprofile", "-c", kDriver, "bash",
                                         REVIV_CONVERT_COMPLETION, dir_.string(), std::to_string(cursor),
                                         "revivaruvivodi-convert"};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        // argv points into the strings held by args, which stay alive until the spawn is done.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The program is found on the PATH, with the presets beside it.
        const std::string pathVariable =
            "PATH=" + fs::path(REVIV_CONVERT_EXE).parent_path().string() + ":/usr/bin:/bin";
        // The environment is replaced whole, so only PATH and the C locale reach the shell.
        std::vector<char*> env = {const_cast<char*>(pathVariable.c_str()), const_cast<char*>("LC_ALL=C"), nullptr};
        const std::string out = path("completions"), err = path("completion-errors");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output and errors go to files in the test folder, which are read once the shell has
        // ended.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int failed = posix_spawn(&pid, "/bin/bash", &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0);
        int raw = 0;
        // The test waits only for a shell that was started. Otherwise raw stays 0, and the spawn
        // failure is reported by the check above.
        if (failed == 0) waitpid(pid, &raw, 0);
        // Exit codes 10 to 13 show which step of the driver failed: loading bash-completion,
        // loading the program's completion, changing folder, or finding the registered function.
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "status " << raw << ": " << readText(err);
        // Any warning the completion prints fails the case, even when it exits with status 0.
        EXPECT_EQ(readText(err), "");
        std::vector<std::string> lines;
        std::istringstream text(readText(out));
        // When COMPREPLY is empty, printf still prints one empty line, so blank lines are dropped
        // to give an empty list.
        for (std::string line; std::getline(text, line);)
            if (!line.empty()) lines.push_back(line);
        // Sorting is bytewise, which puts upper-case names first, matching "Take.FLAC" before
        // "inspect" in the expected lists.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_F(Completion, OffersWhatEachPlaceTakes) {
    // The driver sources bash-completion from this fixed path, so the test needs it installed.
    ASSERT_TRUE(fs::exists("/usr/share/bash-completion/bash_completion")) << "bash-completion is not installed";
    using Words = std::vector<std::string>;
    struct Case {
        const char* what;
        Words words;
        Words expected;
    };
    // The preset names come from the program's folders and include "auto". For "a batch named
    // later", the --out-dir after the cursor already limits the completions to audio files, with
    // no subcommands. Number options such as --jobs offer nothing.
    const Case cases[] = {
        {"options", {"--s"}, {"--scale", "--settings", "--shard", "--spectrum-height"}},
        {"one option", {"--al"}, {"--align-onsets"}},
        {"preset names", {"--preset", ""}, {"auto", "bowed", "piano", "plucked", "synth", "voice", "whistle", "winds"}},
        {"a preset name", {"--preset", "w"}, {"whistle", "winds"}},
        {"settings files", {"--settings", ""}, {"look.stx", "sub"}},
        {"the input: audio files, folders, subcommands",
         {""},
         {"Take.FLAC", "inspect", "live", "my song.ogg", "song.wav", "sub"}},
        {"a name with a space", {"my"}, {"my song.ogg"}},
        {"the output: MIDI files", {"song.wav", ""}, {"old.mid", "other.rmi", "sub"}},
        {"after an option's value", {"--preset", "voice", "song.wav", "o"}, {"old.mid", "other.rmi"}},
        {"nothing after the output", {"song.wav", "old.mid", ""}, {}},
        {"a batch takes audio files only",
         {"--out-dir", "midi", "song.wav", ""},
         {"Take.FLAC", "my song.ogg", "song.wav", "sub"}},
        {"a batch named later", {"song.wav", "^m", "--out-dir", "midi"}, {"my song.ogg"}},
        {"folders for -r", {"-r", ""}, {"sub"}},
        {"folders for --out-dir", {"--out-dir", ""}, {"sub"}},
        {"numbers are not completed", {"--jobs", ""}, {}},
        {"quantize grids", {"--quantize", "1/1"}, {"1/16", "1/16T"}},
        {"after a key", {"--key", "auto", "song.wav", "o"}, {"old.mid", "other.rmi"}},
        {"inspect: MIDI files", {"inspect", ""}, {"old.mid", "other.rmi", "sub"}},
        {"live options", {"live", "--m"}, {"--midi-out"}},
        {"live --record: MIDI files", {"live", "--record", ""}, {"old.mid", "other.rmi", "sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(complete(c.words), c.expected);
    }
}

}  // namespace
}  // namespace reviv
