/*
 * Tests parseCommandLine through the small parse wrapper, using tables of argument lists. Each
 * list must either give Options with the stated fields or be refused with a non-empty error
 * message. The arguments are those after the program's name, and options may come before, between
 * or after the positional words. The file also checks findPreset's search order over a throwaway
 * folder tree, ProgressBar::render's fixed-width text, and outputConflict on Options built by
 * hand, which needs real files and links on disk. Each test that makes files removes its folder at
 * the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "settings/Presets.h"
#include "cli/ProgressBar.h"

namespace reviv::cli {
namespace {

// Takes the list by value so that each test can pass a braced list of C strings straight in.
ParseResult parse(std::vector<const char*> args) { return parseCommandLine(args); }

// Positional words fill input and then output, whatever options lie between them. A lone "--" ends
// option reading, so "-in.wav" becomes an input and not an unknown option. Help and version win
// over the rest: "-h" after an input still gives Help, and "--version x" ignores the extra word.
TEST(CommandLine, ReadsConversionsAndInspection) {
    struct Case {
        std::vector<const char*> args;
        Command command;
        const char* settings;
        std::optional<int> height;
        const char* input;
        const char* output;
    };
    // Together with the refused heights below, these two cases fix the accepted spectrum height at
    // 1 to 16384: 100 and 16384 pass, while 0 and 16385 fail.
    const Case cases[] = {
        {{"in.wav", "out.mid"}, Command::Convert, "", std::nullopt, "in.wav", "out.mid"},
        {{"--settings", "a.stx", "in.wav", "out.rmi"}, Command::Convert, "a.stx", std::nullopt, "in.wav", "out.rmi"},
        {{"in.wav", "--spectrum-height", "100", "out.mid"}, Command::Convert, "", 100, "in.wav", "out.mid"},
        {{"--spectrum-height", "16384", "in.wav", "out.mid"}, Command::Convert, "", 16384, "in.wav", "out.mid"},
        {{"--", "-in.wav", "out.mid"}, Command::Convert, "", std::nullopt, "-in.wav", "out.mid"},
        {{"inspect", "song.mid"}, Command::Inspect, "", std::nullopt, "song.mid", ""},
        {{"--help"}, Command::Help, "", std::nullopt, "", ""},
        {{"in.wav", "-h"}, Command::Help, "", std::nullopt, "", ""},
        {{"--version", "x"}, Command::Version, "", std::nullopt, "", ""},
    };
    // ASSERT_TRUE stops at the first list that fails to parse and prints its error, so the field
    // checks never read an empty optional.
    for (const Case& c : cases) {
        const ParseResult r = parse(c.args);
        ASSERT_TRUE(r.options) << r.error;
        EXPECT_EQ(r.options->command, c.command);
        EXPECT_EQ(r.options->settingsPath, c.settings);
        EXPECT_EQ(r.options->spectrumHeight, c.height);
        EXPECT_EQ(r.options->input, c.input);
        EXPECT_EQ(r.options->output, c.output);
    }
}

// The refusals cover several kinds of error. Some options lack their value. Some numbers are out
// of range or not wholly digits ("12x", "-5", "120bpm", "nan"). Some presets are empty or hold a
// path separator. Some options don't belong together: --preset with --settings, conversion options
// with inspect, and --quantize-strength without --quantize. A single-valued option may not be
// given twice, as with --tempo.
TEST(CommandLine, RefusesMalformedCommandLines) {
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"in.wav"},
        {"in.wav", "out.mid", "extra"},
        {"--settings"},
        {"in.wav", "out.mid", "--spectrum-height"},
        {"--spectrum-height", "0", "in.wav", "out.mid"},
        {"--spectrum-height", "65536", "in.wav", "out.mid"},
        {"--spectrum-height", "16385", "in.wav", "out.mid"},
        {"--spectrum-height", "46341", "in.wav", "out.mid"},
        {"--spectrum-height", "12x", "in.wav", "out.mid"},
        {"--spectrum-height", "-5", "in.wav", "out.mid"},
        {"--loud", "in.wav", "out.mid"},
        {"inspect"},
        {"inspect", "a.mid", "b.mid"},
        {"--settings", "a.stx", "inspect", "a.mid"},
        {"--preset"},
        {"--preset", "", "in.wav", "out.mid"},
        {"--preset", "../voice", "in.wav", "out.mid"},
        {"--preset", "a/b", "in.wav", "out.mid"},
        {"--preset", "voice", "--settings", "a.stx", "in.wav", "out.mid"},
        {"--align-onsets", "inspect", "a.mid"},
        {"--low-latency", "inspect", "a.mid"},
        {"--pitch-bend", "inspect", "a.mid"},
        {"--preset", "voice", "inspect", "a.mid"},
        {"--tempo", "fast", "in.wav", "out.mid"},
        {"--tempo", "19", "in.wav", "out.mid"},
        {"--tempo", "120bpm", "in.wav", "out.mid"},
        {"--tempo", "nan", "in.wav", "out.mid"},
        {"--key", "H", "in.wav", "out.mid"},
        {"--scale", "", "in.wav", "out.mid"},
        {"--quantize", "1/32", "in.wav", "out.mid"},
        {"--quantize", "1/8", "--quantize-strength", "101", "in.wav", "out.mid"},
        {"--quantize-strength", "50", "in.wav", "out.mid"},
        {"--tempo", "auto", "--tempo", "90", "in.wav", "out.mid"},
        {"--key", "auto", "inspect", "a.mid"},
    };
    for (const auto& args : cases) {
        const ParseResult r = parse(args);
        // The empty case has no args[0], so the message falls back to "(none)".
        EXPECT_FALSE(r.options) << (args.empty() ? "(none)" : args[0]);
        // A refusal must always explain itself, never fail silently.
        EXPECT_FALSE(r.error.empty());
    }
}

// The live device names contain spaces and are kept whole, since each argument is already one
// word.
TEST(CommandLine, ReadsTheLiveMode) {
    const ParseResult full = parse({"live", "--input", "Monitor of Null Output", "--midi-out", "MIDI Mapper",
                                    "--record", "take.mid", "--preset", "voice", "--align-onsets",
                                    "--low-latency", "--pitch-bend"});
    ASSERT_TRUE(full.options) << full.error;
    EXPECT_EQ(full.options->command, Command::Live);
    EXPECT_EQ(full.options->liveInput, "Monitor of Null Output");
    EXPECT_EQ(full.options->liveMidiOut, "MIDI Mapper");
    EXPECT_EQ(full.options->recordPath, "take.mid");
    EXPECT_EQ(full.options->preset, "voice");
    EXPECT_TRUE(full.options->alignOnsets);
    EXPECT_TRUE(full.options->lowLatency);
    EXPECT_TRUE(full.options->pitchBend);

    // Bare "live" is accepted, with no input device and no recording, so every live option is
    // optional.
    const ParseResult bare = parse({"live"});
    ASSERT_TRUE(bare.options) << bare.error;
    EXPECT_EQ(bare.options->command, Command::Live);
    EXPECT_TRUE(bare.options->liveInput.empty());
    EXPECT_TRUE(bare.options->recordPath.empty());

    // "--list" switches the command to LiveList. The refusals below show that it then accepts no
    // other live options.
    const ParseResult list = parse({"live", "--list"});
    ASSERT_TRUE(list.options) << list.error;
    EXPECT_EQ(list.options->command, Command::LiveList);

    const std::vector<std::vector<const char*>> refused = {
        {"live", "--input"},        {"live", "--record", ""},         {"live", "song.wav"},
        {"live", "--list", "--input", "x"},                           {"live", "--preset", "../x"},
        {"live", "--list", "--low-latency"},
        {"live", "--list", "--pitch-bend"},
        {"live", "--preset", "voice", "--settings", "a.stx"},         {"live", "--out-dir", "d"},
    };
    for (const auto& args : refused) {
        const ParseResult r = parse(args);
        // Every refused list is non-empty, so back() names its last word in the message.
        EXPECT_FALSE(r.options) << args.back();
        EXPECT_FALSE(r.error.empty());
    }
}

// With no flags, the three switches are off and no preset is named.
TEST(CommandLine, ReadsOnsetAlignmentAndPresets) {
    const ParseResult plain = parse({"in.wav", "out.mid"});
    ASSERT_TRUE(plain.options);
    EXPECT_FALSE(plain.options->alignOnsets);
    EXPECT_FALSE(plain.options->lowLatency);
    EXPECT_FALSE(plain.options->pitchBend);
    EXPECT_EQ(plain.options->preset, "");

    const ParseResult quick = parse({"--low-latency", "in.wav", "out.mid"});
    ASSERT_TRUE(quick.options) << quick.error;
    EXPECT_TRUE(quick.options->lowLatency);
    // --low-latency is accepted in a batch as well as in a single conversion.
    const ParseResult batch = parse({"--low-latency", "a.wav", "--out-dir", "d"});
    ASSERT_TRUE(batch.options) << batch.error;
    EXPECT_TRUE(batch.options->lowLatency);
    const ParseResult bent = parse({"in.wav", "--pitch-bend", "out.mid"});
    ASSERT_TRUE(bent.options) << bent.error;
    EXPECT_TRUE(bent.options->pitchBend);
    EXPECT_FALSE(bent.options->lowLatency);

    // A preset name can contain a digit and a dash. Naming a preset leaves settingsPath empty, so
    // the preset is stored only by name.
    const ParseResult both = parse({"in.wav", "--align-onsets", "--preset", "synth-2", "out.mid"});
    ASSERT_TRUE(both.options) << both.error;
    EXPECT_TRUE(both.options->alignOnsets);
    EXPECT_EQ(both.options->preset, "synth-2");
    EXPECT_EQ(both.options->settingsPath, "");
    EXPECT_EQ(both.options->input, "in.wav");
    EXPECT_EQ(both.options->output, "out.mid");
}

// The saved file's tempo, key, scale and grid; nothing of them by default.
TEST(CommandLine, ReadsTempoKeyScaleAndGrid) {
    using music::Choice;
    // Without tempo, key, scale or quantize options the arrangement asks for nothing, and any() is
    // false.
    EXPECT_FALSE(parse({"in.wav", "out.mid"}).options->arrangement.any());
    // "--tempo=96.5" uses the joined = form and accepts a fraction. "1/16T" is a triplet
    // sixteenth: four sixteenths to a quarter times three in the time of two gives 6 steps per
    // quarter.
    const ParseResult told = parse({"--tempo=96.5", "--key", "F#m", "--scale", "auto", "--quantize", "1/16T",
                                    "--quantize-strength", "40", "in.wav", "out.mid"});
    ASSERT_TRUE(told.options) << told.error;
    const music::Arrangement& a = told.options->arrangement;
    EXPECT_EQ(a.tempo, Choice::Given);
    EXPECT_EQ(a.bpm, 96.5);
    EXPECT_EQ(a.key, Choice::Given);
    EXPECT_EQ(a.givenKey.name(), "F#m");
    EXPECT_EQ(a.scale, Choice::Estimate);
    EXPECT_EQ(a.quantizeStepsPerQuarter, 6);
    EXPECT_EQ(a.quantizeStrength, 40);
    // "--scale" takes a key name here (Bb) and not only "auto". When --quantize-strength is absent
    // the strength defaults to 100.
    const ParseResult estimated = parse({"--tempo", "auto", "--key", "auto", "--scale", "Bb", "a.wav", "--out-dir", "d"});
    ASSERT_TRUE(estimated.options) << estimated.error;
    EXPECT_EQ(estimated.options->arrangement.tempo, Choice::Estimate);
    EXPECT_EQ(estimated.options->arrangement.key, Choice::Estimate);
    EXPECT_EQ(estimated.options->arrangement.scaleKey.name(), "Bb");
    EXPECT_EQ(estimated.options->arrangement.quantizeStrength, 100);
}

// Presets are found beside the program first (a build tree), then in the
// installed data folder; a name that is not there is not found.
TEST(Presets, FoundBesideTheProgramOrInTheDataFolder) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps runs of the test in parallel apart.
    const fs::path root = fs::temp_directory_path() / ("reviv-presets-" + std::to_string(::getpid()));
    fs::create_directories(root / "bin" / "Settings");
    fs::create_directories(root / "share" / "revivaruvivodi" / "Settings");
    std::ofstream(root / "share" / "revivaruvivodi" / "Settings" / "voice.stx") << "[Default]\n";
    std::ofstream(root / "share" / "revivaruvivodi" / "Settings" / "piano.stx") << "[Default]\n";
    std::ofstream(root / "bin" / "Settings" / "piano.stx") << "[Default]\n";
    fs::create_directories(root / "bin" / "Settings" / "winds.stx");  // a folder is no preset

    // voice.stx exists only in the data folder, share/revivaruvivodi/Settings, which is found from
    // the program's folder root/bin.
    EXPECT_EQ(findPreset("voice", root / "bin"), root / "share" / "revivaruvivodi" / "Settings" / "voice.stx");
    // piano.stx exists in both places, and the copy in bin/Settings is chosen.
    EXPECT_EQ(findPreset("piano", root / "bin"), root / "bin" / "Settings" / "piano.stx");
    // Only a folder named winds.stx exists, so the lookup fails.
    EXPECT_FALSE(findPreset("winds", root / "bin"));
    EXPECT_FALSE(findPreset("bowed", root / "bin"));
    fs::remove_all(root);
}

// "-r" adds a folder each time it appears, while plain words become inputs. A named --out-dir
// turns the run into Batch.
TEST(CommandLine, ReadsBatches) {
    const ParseResult r = parse({"--settings", "a.stx", "a.flac", "-r", "takes", "b.mp3", "--out-dir", "midi",
                                 "--force", "--jobs", "3", "-r", "more"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->command, Command::Batch);
    EXPECT_EQ(r.options->settingsPath, "a.stx");
    EXPECT_EQ(r.options->inputs, (std::vector<std::string>{"a.flac", "b.mp3"}));
    EXPECT_EQ(r.options->folders, (std::vector<std::string>{"takes", "more"}));
    EXPECT_EQ(r.options->outDir, "midi");
    EXPECT_TRUE(r.options->force);
    EXPECT_EQ(r.options->jobs, 3);

    // One input is a batch too, when an output folder is given.
    const ParseResult one = parse({"inspect", "--out-dir", "midi"});
    ASSERT_TRUE(one.options) << one.error;
    EXPECT_EQ(one.options->command, Command::Batch);
    EXPECT_EQ(one.options->inputs, std::vector<std::string>{"inspect"});

    // Both --jobs and -r need --out-dir. --jobs must be a number from 1 to 256. A flag such as
    // --force refuses an = value, and "--out-dir=" counts as an empty folder name.
    const std::vector<std::vector<const char*>> refused = {
        {"--out-dir", "midi"},                       // nothing to convert
        {"--out-dir"},                               // no folder
        {"--out-dir", "", "a.wav"},                  // an empty folder name
        {"-r", "takes", "a.wav", "a.mid"},           // -r and --jobs need --out-dir
        {"--jobs", "2", "a.wav", "a.mid"},
        {"--jobs", "0", "a.wav", "--out-dir", "m"},  // 1..256
        {"--jobs", "257", "a.wav", "--out-dir", "m"},
        {"--jobs", "two", "a.wav", "--out-dir", "m"},
        {"inspect", "a.mid", "--force"},
        {"--out-dir", "m", "--out-dir", "n", "a.wav"},  // a single value given twice
        {"--jobs=2", "--jobs", "3", "a.wav", "--out-dir", "m"},
        {"--force=yes", "a.wav", "--out-dir", "m"},   // a flag takes no value
        {"--out-dir=", "a.wav"},
    };
    for (const auto& args : refused) {
        const ParseResult bad = parse(args);
        // Every refused list is non-empty, so args[0] exists for the message.
        EXPECT_FALSE(bad.options) << args[0];
        EXPECT_FALSE(bad.error.empty());
    }

    // The = form of long options; -r may repeat; a single file may be forced.
    const ParseResult joined = parse({"--out-dir=m", "--jobs=3", "--shard=1/2", "-r", "x", "-r", "y", "--force"});
    ASSERT_TRUE(joined.options) << joined.error;
    EXPECT_EQ(joined.options->outDir, "m");
    EXPECT_EQ(joined.options->jobs, 3);
    EXPECT_EQ(joined.options->shard->index, 1);
    EXPECT_EQ(joined.options->folders, (std::vector<std::string>{"x", "y"}));
    // --force is accepted for a single conversion. Inspect refuses it, as shown above.
    const ParseResult single = parse({"--force", "--settings=a.stx", "a.wav", "a.mid"});
    ASSERT_TRUE(single.options) << single.error;
    EXPECT_TRUE(single.options->force);
    EXPECT_EQ(single.options->settingsPath, "a.stx");
}

// K/N must be plain decimal digits around one slash, with K below N and N from 1 to 1000000. A
// sign, a space, a hex prefix, a missing part or a third part are all refused.
TEST(CommandLine, ReadsAShardOfABatch) {
    struct Case {
        const char* given;
        std::optional<Shard> shard;  // none: a usage error
    };
    const Case cases[] = {
        {"0/1", Shard{0, 1}},   {"2/3", Shard{2, 3}}, {"999999/1000000", Shard{999999, 1000000}},
        {"3/3", std::nullopt},  // K runs from 0 to N-1
        {"-1/3", std::nullopt}, {"0/0", std::nullopt}, {"0/1000001", std::nullopt},
        {"1", std::nullopt},    {"1/", std::nullopt},  {"/2", std::nullopt},
        {"1/2/3", std::nullopt}, {"1 /2", std::nullopt}, {"+1/2", std::nullopt},
        {"0x1/2", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const ParseResult r = parse({"a.wav", "--shard", c.given, "--out-dir", "midi"});
        // The test requires both the presence of options and the expected result to agree, so an
        // unexpected success or refusal stops this case with its error.
        ASSERT_EQ(r.options.has_value(), c.shard.has_value()) << r.error;
        if (!c.shard) {
            // Every bad shard gets the same message, and this substring identifies it.
            EXPECT_NE(r.error.find("--shard takes K/N"), std::string::npos) << r.error;
            continue;
        }
        ASSERT_TRUE(r.options->shard);
        EXPECT_EQ(r.options->shard->index, c.shard->index);
        EXPECT_EQ(r.options->shard->count, c.shard->count);
    }
    // Only a batch is shared out.
    EXPECT_FALSE(parse({"--shard", "0/2", "a.wav", "a.mid"}).options);
    // A trailing --shard with no value is also refused.
    EXPECT_FALSE(parse({"a.wav", "--out-dir", "midi", "--shard"}).options);
}

// The argument is in thousandths. The bar holds 40 cells, so each '#' stands for 25: 500 fills 20
// cells. The percentage is right-aligned in three places, and values above 1000 are clamped to a
// full bar.
TEST(ProgressBar, FillsInProportion) {
    EXPECT_EQ(ProgressBar::render(0), "Converting [........................................]   0%");
    EXPECT_EQ(ProgressBar::render(500), "Converting [####################....................]  50%");
    EXPECT_EQ(ProgressBar::render(1000), "Converting [########################################] 100%");
    EXPECT_EQ(ProgressBar::render(2000), ProgressBar::render(1000));
}

}  // namespace
}  // namespace reviv::cli

namespace reviv::cli {
namespace {

// The output may not be the input or the settings file under any name, nor
// any other file that is not a MIDI file: the MIDI file would replace them.
TEST(CommandLine, RefusesAnOutputThatIsTheInputOrTheSettingsFile) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs of this test from sharing a folder.
    const fs::path dir = fs::path(testing::TempDir()) / ("reviv-cli-same-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "song.wav") << "RIFF";
    std::ofstream(dir / "other.wav") << "RIFF";
    std::ofstream(dir / "a.stx") << "[Default]";
    // The symbolic link and the hard link each give the input a second name ending in .mid.
    fs::create_symlink(dir / "song.wav", dir / "link.mid");
    fs::create_hard_link(dir / "song.wav", dir / "hard.mid");
    const std::string in = (dir / "song.wav").string();
    struct Case {
        std::string output;
        std::string settings;
        bool refused;
    };
    // Each case is refused for a different reason. The first is the same path. The second is a
    // path through "sub/..". Then come the symlink, the hard link and the settings file itself,
    // followed by an existing WAV. Only a new file is accepted.
    const Case cases[] = {
        {in, "", true},
        {(dir / "sub" / ".." / "song.wav").string(), "", true},
        {(dir / "link.mid").string(), "", true},
        {(dir / "hard.mid").string(), "", true},
        {(dir / "a.stx").string(), (dir / "a.stx").string(), true},
        {(dir / "other.wav").string(), "", true},
        {(dir / "new.mid").string(), (dir / "a.stx").string(), false},
    };
    for (const Case& c : cases) {
        // The Options are filled directly, so outputConflict is tested without going through
        // parsing.
        Options options;
        options.command = Command::Convert;
        options.input = in;
        options.output = c.output;
        options.settingsPath = c.settings;
        const auto conflict = outputConflict(options);
        EXPECT_EQ(conflict.has_value(), c.refused) << c.output;
        if (conflict) {
            // The message must quote the output path exactly as it was given.
            EXPECT_NE(conflict->find(c.output), std::string::npos) << *conflict;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace reviv::cli
