/*
 * Parses the program's arguments into Options and supplies the usage text. parseCommandLine hands
 * a first word "live" to parseLive; otherwise it reads options and positional words in one pass
 * and only then decides the command from what was given. That command is inspect, a batch when
 * --out-dir is present, or a single conversion with exactly an input and an output. Both parsers
 * share OptionReader, which takes a value after '=' or from the next word and refuses a
 * single-value option given twice. Any error ends parsing at once with a usage message and no
 * options. outputConflict is a separate check on a parsed single conversion.
 */
#include "cli/CommandLine.h"

#include <charconv>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "music/GridDivision.h"
#include "music/MusicalKey.h"
#include "session/OutputGuard.h"

namespace reviv::cli {

namespace {

bool isPresetName(std::string_view name) {
    // A name of 1 to 64 letters, digits and '-' only, so it can hold no '/', '.' or space.
    if (name.empty() || name.size() > 64) return false;
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-';
        if (!ok) return false;
    }
    return true;
}

// No options, only the message to print.
ParseResult usageError(std::string message) { return ParseResult{std::nullopt, std::move(message)}; }

std::optional<int> parseWhole(std::string_view text, int min, int max) {
    int value = 0;
    // from_chars must take the whole text and stay within int: "12x", "", " 12", "+12" and a
    // number too large for an int all give nothing.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // The range is inclusive: parseWhole("0", 1, 16) gives nothing, parseWhole("16", 1, 16) gives
    // 16.
    if (value < min || value > max) return std::nullopt;
    return value;
}

// "K/N" with 0 <= K < N <= MaxShards.
std::optional<Shard> parseShard(std::string_view text) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // The count is read first because it sets the index's range.
    const auto count = parseWhole(text.substr(slash + 1), 1, MaxShards);
    if (!count) return std::nullopt;
    // "2/2" fails, since the index may be at most 1, and "0/0" fails on the count.
    const auto index = parseWhole(text.substr(0, slash), 0, *count - 1);
    if (!index) return std::nullopt;
    return Shard{*index, *count};
}

// --tempo auto|BPM, --key auto|NAME, --scale auto|NAME, --quantize GRID,
// --quantize-strength PERCENT into the arrangement; the usage error, or nothing.
std::optional<std::string> parseArrangement(std::string_view option, std::string_view value,
                                            music::Arrangement& arrangement) {
    // Each message ends with the value that was refused, in quotes.
    const auto quoted = [&value] { return ", not \"" + std::string(value) + "\""; };
    if (option == "--tempo") {
        if (value == "auto") {
            arrangement.tempo = music::Choice::Estimate;
            return std::nullopt;
        }
        double bpm = 0;
        // "120.5" is taken, but "120bpm" is refused because the whole value must be read.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), bpm);
        // Written as !(bpm >= …) so that a parsed "nan", which fails every comparison, is refused
        // as well.
        if (ec != std::errc{} || end != value.data() + value.size() || !(bpm >= MinTempoOption) ||
            !(bpm <= MaxTempoOption))
            return "--tempo takes auto or beats per minute from 20 to 400" + quoted();
        arrangement.tempo = music::Choice::Given;
        arrangement.bpm = bpm;
        return std::nullopt;
    }
    if (option == "--key" || option == "--scale") {
        const bool key = option == "--key";
        // --key and --scale share the parsing but set different choices and write different key
        // fields.
        music::Choice& choice = key ? arrangement.key : arrangement.scale;
        if (value == "auto") {
            choice = music::Choice::Estimate;
            return std::nullopt;
        }
        const auto named = music::parseKey(value);
        if (!named) return std::string(option) + " takes auto or a key such as C, F#, Bb, Am or Ebm" + quoted();
        choice = music::Choice::Given;
        (key ? arrangement.givenKey : arrangement.scaleKey) = *named;
        return std::nullopt;
    }
    if (option == "--quantize") {
        const auto steps = music::gridStepsPerQuarter(value);
        if (!steps) return "--quantize takes 1/4, 1/8, 1/16, 1/8T or 1/16T" + quoted();
        arrangement.quantizeStepsPerQuarter = *steps;
        return std::nullopt;
    }
    // Only the five arrangement options reach this function, so what is left here is
    // --quantize-strength.
    const auto strength = parseWhole(value, 0, 100);
    if (!strength) return "--quantize-strength takes a whole number from 0 to 100" + quoted();
    arrangement.quantizeStrength = *strength;
    return std::nullopt;
}

bool isArrangementOption(std::string_view arg) {
    return arg == "--tempo" || arg == "--key" || arg == "--scale" || arg == "--quantize" ||
           arg == "--quantize-strength";
}

}  // namespace

const char* usageText() {
    return "Usage: revivaruvivodi-convert [--settings FILE.stx | --preset NAME] [--align-onsets]\n"
           "                              [--low-latency] [--pitch-bend] [--spectrum-height N] [--force]\n"
           "                              [--tempo auto|BPM] [--key auto|KEY] [--scale auto|KEY]\n"
           "                              [--quantize GRID [--quantize-strength PERCENT]]\n"
           "                              INPUT OUTPUT.mid\n"
           "       revivaruvivodi-convert [options] [--force] [--jobs N] [--shard K/N] INPUT... [-r FOLDER]...\n"
           "                              --out-dir DIR\n"
           "       revivaruvivodi-convert inspect FILE.mid\n"
           "       revivaruvivodi-convert live [--input NAME] [--midi-out PORT] [--record FILE.mid [--force]]\n"
           "                              [--settings FILE.stx | --preset NAME] [--align-onsets]\n"
           "                              [--low-latency] [--pitch-bend]\n"
           "       revivaruvivodi-convert live --list\n"
           "       revivaruvivodi-convert -h | --help | --version\n"
           "\n"
           "Converts the notes sung or played in an audio file into a MIDI file; an output name\n"
           "ending in .rmi gives a RIFF MIDI file. WAV files (PCM, mono or stereo, 8 or 16 bit,\n"
           "11025, 22050 or 44100 Hz) are read as they are; any other WAV, RF64, W64, FLAC, Ogg\n"
           "Vorbis, Opus, MP3, AIFF, AIFC, AU or CAF file is decoded, mixed to mono and resampled\n"
           "to 11025 Hz. A file cut short or damaged fails, and nothing is written after an error.\n"
           "An output never replaces a file that is not a MIDI file. Long options also take their\n"
           "value after '='; an option with one value may be given once.\n"
           "\n"
           "  --settings FILE.stx    analysis settings from a settings file (default: the fallbacks)\n"
           "  --preset NAME          shipped settings: auto (recommended: any voice or instrument at\n"
           "                         any level), voice, whistle, winds, bowed, plucked, piano or synth\n"
           "  --align-onsets         record each note from the estimated start of its sound rather\n"
           "                         than from the moment it was recognised\n"
           "  --low-latency          decide notes as soon as they are sung (for playing along live;\n"
           "                         on files it shows what live input would give)\n"
           "  --pitch-bend           follow the sung pitch between the semitones with pitch bend on the\n"
           "                         notes' channel (range: the settings' \"Pitch Bend Range\", default 2)\n"
           "  --spectrum-height N    amplitude scale of the analysis, 1..16384 (default: 144, as the window)\n"
           "  --tempo auto|BPM       the file's tempo: estimated from the notes, or 20..400 beats per\n"
           "                         minute; the notes keep their times and the bars (4/4) fall on the\n"
           "                         music's beats (the automatic analysis estimates it by itself)\n"
           "  --key auto|KEY         the file's key signature: estimated from the notes (the automatic\n"
           "                         analysis does so by itself), or a key such as C, F#, Bb, Am, Ebm\n"
           "  --scale auto|KEY       keep the notes in the scale of that key (auto: the file's key);\n"
           "                         a note outside it goes to the scale note a semitone away that its\n"
           "                         pitch bend leans to, else down\n"
           "  --quantize GRID        move onsets and ends toward the grid of the tempo: 1/4, 1/8, 1/16,\n"
           "                         or the triplets 1/8T, 1/16T (the tempo is estimated unless given)\n"
           "  --quantize-strength N  how far, 0..100 percent (default 100: onto the grid)\n"
           "  --out-dir DIR          convert every INPUT into DIR, one NAME.mid per input, one per core\n"
           "  -r FOLDER              also every audio file in FOLDER and its sub-folders (kept in DIR)\n"
           "  --force                replace the MIDI file that exists as OUTPUT.mid or in DIR (in DIR\n"
           "                         without it such a file is kept as done); remove the earlier output\n"
           "                         of an input that now gives no note\n"
           "  --jobs N               conversions at once, 1..256 (default: the number of cores)\n"
           "  --shard K/N            only the inputs whose place in the batch is K modulo N (0 <= K < N),\n"
           "                         for one of N machines; outputs that exist are kept unless --force\n"
           "  inspect FILE.mid       print the header, the tempo map, the length and the events\n"
           "  live                   hear an audio input until interrupted (Ctrl+C), send its notes to a\n"
           "                         MIDI output and print them; --record saves them when it ends\n"
           "  live --list            print the Wave In and MIDI Out entries as --input and --midi-out take them\n"
           "\n"
           "Exit status: 0 file written (every file, with --out-dir; kept ones count); 1 conversion,\n"
           "reading or saving error, nothing written (any, with --out-dir, an unreadable folder or\n"
           "broken link below -r included); 2 usage error (an output that may not be written, a\n"
           "missing preset or settings file included); 3 no note recorded, no file written (with\n"
           "--out-dir: in no file, and none failed); 129, 130, 143 ended by SIGHUP, SIGINT or\n"
           "SIGTERM (a batch prints its summary first). inspect: 0 listed, 1 not a MIDI file it\n"
           "reads or the listing cannot be written, 2 usage error. live: 0 ended cleanly, 1 the\n"
           "input or the save failed, 2 no such entry or settings file, 3 nothing recorded, 4 not\n"
           "in this build (the converter-only package has no live mode).\n";
}

namespace {

// One option word: "--name", "--name=value" or "-r"; the value either
// inline or the next word.
struct OptionWord {
    // The name as typed, up to any '='.
    std::string_view name;
    // Present only for "--name=value"; "--name=" gives an empty value, which is not the same as no
    // value.
    std::optional<std::string_view> inlineValue;
};

OptionWord splitOption(std::string_view arg) {
    // Only words starting with "--" are split at the first '='. "--a=b=c" gives the value "b=c",
    // and "-r=x" stays one unknown word.
    if (arg.starts_with("--")) {
        const size_t eq = arg.find('=');
        if (eq != std::string_view::npos) return {arg.substr(0, eq), arg.substr(eq + 1)};
    }
    return {arg, std::nullopt};
}

// Walks the option words: flags take no value, the others one (inline or the
// next word), and a single-value option given twice is refused.
class OptionReader {
public:
    // The span must outlive the reader, since values are returned as views into it.
    explicit OptionReader(std::span<const char* const> args) : args_(args) {}

    // The value of option `word` (taking the next word when not inline), or
    // the usage error in `error`.
    std::optional<std::string_view> value(const OptionWord& word, size_t& k, bool repeatable, std::string& error) {
        // The bare name is recorded, so "--jobs 2 --jobs=3" is refused too. A repeatable option
        // (-r) is never recorded.
        if (!repeatable && !seen_.insert(std::string(word.name)).second) {
            error = std::string(word.name) + " is given twice; give it once";
            return std::nullopt;
        }
        if (word.inlineValue) return *word.inlineValue;
        // The option is the last word, so it has no next word to take as its value.
        if (k + 1 >= args_.size()) {
            error = std::string(word.name) + " needs a value";
            return std::nullopt;
        }
        // ++k uses up the value's word, so the caller's loop skips it. The value may begin with
        // '-': "--settings -x" takes "-x".
        return std::string_view(args_[++k]);
    }
    // A flag: "--flag=value" is refused.
    bool flag(const OptionWord& word, std::string& error) {
        // A flag written "--flag" is accepted; the same flag with "=value" is refused.
        if (!word.inlineValue) return true;
        error = std::string(word.name) + " takes no value";
        return false;
    }

private:
    std::span<const char* const> args_;
    std::set<std::string> seen_;
};

// Every word after "live" must be an option; there are no positional words, and "--" is an unknown
// option here.
ParseResult parseLive(std::span<const char* const> args) {
    Options options;
    options.command = Command::Live;
    OptionReader reader(args);
    std::string error;
    for (size_t k = 0; k < args.size(); ++k) {
        const OptionWord word = splitOption(args[k]);
        const std::string_view arg = word.name;
        if (arg == "--list" || arg == "--align-onsets" || arg == "--low-latency" || arg == "--pitch-bend" ||
            arg == "--force") {
            if (!reader.flag(word, error)) return usageError(error);
            if (arg == "--list") options.command = Command::LiveList;
            if (arg == "--align-onsets") options.alignOnsets = true;
            if (arg == "--low-latency") options.lowLatency = true;
            if (arg == "--pitch-bend") options.pitchBend = true;
            if (arg == "--force") options.force = true;
        } else if (arg == "--input" || arg == "--midi-out" || arg == "--record" || arg == "--preset" ||
                   arg == "--settings") {
            const auto given = reader.value(word, k, false, error);
            if (!given) return usageError(error);
            const std::string_view value = *given;
            // An empty value is refused for all five options, as in "--input=".
            if (value.empty()) return usageError(std::string(arg) + " needs a value");
            if (arg == "--input") {
                options.liveInput = value;
            } else if (arg == "--midi-out") {
                options.liveMidiOut = value;
            } else if (arg == "--record") {
                options.recordPath = value;
            } else if (arg == "--settings") {
                options.settingsPath = value;
            } else {
                if (!isPresetName(value))
                    return usageError("--preset takes a name of letters, digits and '-', not \"" +
                                      std::string(value) + "\"");
                options.preset = value;
            }
        } else {
            return usageError("live: unknown option or argument " + std::string(args[k]));
        }
    }
    // The cross checks run after the loop, so they hold whatever order the options came in.
    if (!options.settingsPath.empty() && !options.preset.empty())
        return usageError("--settings and --preset both choose the settings: give one");
    // --list prints the entries and does nothing else, so every other option is refused with it.
    if (options.command == Command::LiveList &&
        (!options.liveInput.empty() || !options.liveMidiOut.empty() || !options.recordPath.empty() ||
         !options.settingsPath.empty() || !options.preset.empty() || options.alignOnsets || options.lowLatency ||
         options.pitchBend || options.force))
        return usageError("live --list takes no other option");
    // --force only decides whether the recording may replace a file, so it needs --record.
    if (options.force && options.recordPath.empty()) return usageError("live: --force goes with --record");
    return ParseResult{options, {}};
}

}  // namespace

ParseResult parseCommandLine(std::span<const char* const> args) {
    // "live" is the command only as the first word; anywhere else it is a positional word.
    if (!args.empty() && std::string_view(args[0]) == "live") return parseLive(args.subspan(1));
    Options options;
    options.command = Command::Convert;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool batchOnly = false;  // an option that means something only with --out-dir
    bool arranged = false;   // --tempo, --key, --scale or --quantize given
    bool strengthGiven = false;
    OptionReader reader(args);
    std::string error;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string_view whole = args[k];
        // A positional word is anything after "--", an empty word, a word not starting with '-',
        // or "-" by itself.
        if (optionsEnded || whole.empty() || whole[0] != '-' || whole == "-") {
            positional.emplace_back(whole);
            continue;
        }
        const OptionWord word = splitOption(whole);
        const std::string_view arg = word.name;
        // "--=x" carries a value and so is an unknown option, not the end of the options.
        if (arg == "--" && !word.inlineValue) {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // --help and --version return at once; words after them are not read, while an error
            // in an earlier word has already been returned.
            options.command = Command::Help;
            return ParseResult{options, {}};
        } else if (arg == "--version") {
            options.command = Command::Version;
            return ParseResult{options, {}};
        } else if (arg == "--align-onsets" || arg == "--low-latency" || arg == "--pitch-bend" || arg == "--force") {
            if (!reader.flag(word, error)) return usageError(error);
            if (arg == "--align-onsets") options.alignOnsets = true;
            if (arg == "--low-latency") options.lowLatency = true;
            if (arg == "--pitch-bend") options.pitchBend = true;
            if (arg == "--force") options.force = true;
        } else if (arg == "--settings" || arg == "--spectrum-height" || arg == "--preset" || arg == "--out-dir" ||
                   arg == "-r" || arg == "--jobs" || arg == "--shard" || isArrangementOption(arg)) {
            // Only -r may repeat, once for each folder.
            const auto given = reader.value(word, k, arg == "-r", error);
            if (!given) return usageError(error);
            const std::string_view value = *given;
            if (isArrangementOption(arg)) {
                // A refused arrangement value returns its own message, which quotes the value.
                if (const auto problem = parseArrangement(arg, value, options.arrangement)) return usageError(*problem);
                arranged = true;
                // Kept apart from --quantize so the check after the loop accepts both orders:
                // "--quantize-strength 50 --quantize 1/8" is valid.
                strengthGiven = strengthGiven || arg == "--quantize-strength";
            } else if (arg == "--settings") {
                if (value.empty()) return usageError("--settings needs a file");
                options.settingsPath = value;
            } else if (arg == "--preset") {
                if (!isPresetName(value))
                    return usageError("--preset takes a name of letters, digits and '-', not \"" +
                                      std::string(value) + "\"");
                options.preset = value;
            } else if (arg == "--out-dir") {
                if (value.empty()) return usageError("--out-dir needs a folder");
                options.outDir = value;
            } else if (arg == "-r") {
                if (value.empty()) return usageError("-r needs a folder");
                options.folders.emplace_back(value);
                // -r, --jobs and --shard are marked as batch-only, so they are refused later
                // unless --out-dir is given.
                batchOnly = true;
            } else if (arg == "--jobs") {
                const auto jobs = parseWhole(value, 1, MaxJobs);
                if (!jobs)
                    return usageError("--jobs takes a whole number from 1 to " + std::to_string(MaxJobs) +
                                      ", not \"" + std::string(value) + "\"");
                options.jobs = *jobs;
                batchOnly = true;
            } else if (arg == "--shard") {
                options.shard = parseShard(value);
                if (!options.shard)
                    return usageError("--shard takes K/N, whole numbers with 0 <= K < N <= " +
                                      std::to_string(MaxShards) + ", not \"" + std::string(value) + "\"");
                batchOnly = true;
            } else {
                // A value out of range leaves spectrumHeight empty, and the check below refuses
                // it.
                options.spectrumHeight = parseWhole(value, MinSpectrumHeight, MaxSpectrumHeight);
                if (!options.spectrumHeight)
                    return usageError("--spectrum-height takes a whole number from 1 to " +
                                      std::to_string(MaxSpectrumHeight) + ", not \"" +
                                      std::string(value) + "\"");
            }
        } else {
            return usageError("unknown option " + std::string(whole));
        }
    }

    if (!options.settingsPath.empty() && !options.preset.empty())
        return usageError("--settings and --preset both choose the settings: give one");
    // quantizeStepsPerQuarter stays 0 unless --quantize was given.
    if (strengthGiven && options.arrangement.quantizeStepsPerQuarter == 0)
        return usageError("--quantize-strength goes with --quantize");
    // inspect is the command only as the first positional word and without --out-dir. With
    // --out-dir, "inspect" is simply an input file name.
    if (!positional.empty() && positional[0] == "inspect" && options.outDir.empty()) {
        if (positional.size() != 2) return usageError("inspect takes one MIDI file");
        // inspect only reads a MIDI file, so any conversion option, --force included, is refused.
        if (!options.settingsPath.empty() || options.spectrumHeight || !options.preset.empty() || arranged ||
            options.alignOnsets || options.lowLatency || options.pitchBend || batchOnly || options.force)
            return usageError("inspect takes no conversion options");
        options.command = Command::Inspect;
        options.input = positional[1];
        return ParseResult{options, {}};
    }
    // With --out-dir every positional word is an input, and at least one input or -r folder is
    // needed.
    if (!options.outDir.empty()) {
        if (positional.empty() && options.folders.empty())
            return usageError("--out-dir needs input files or -r FOLDER");
        options.command = Command::Batch;
        options.inputs = std::move(positional);
        return ParseResult{options, {}};
    }
    // --force is not batch-only; it also lets a single conversion replace its output.
    if (batchOnly) return usageError("-r, --jobs and --shard go with --out-dir");
    // A single conversion needs exactly two words, for example "take.wav out.mid".
    if (positional.size() != 2) return usageError("expected an input audio file and an output MIDI file");
    options.input = positional[0];
    options.output = positional[1];
    return ParseResult{options, {}};
}

std::optional<std::string> outputConflict(const Options& options) {
    // Only a single conversion is checked; every other command gives no conflict.
    if (options.command != Command::Convert) return std::nullopt;
    // Files are known by what they are: another spelling of the path, a
    // symbolic link or a hard link to the same file all match.
    const KeptFiles keep({{options.input, "the input file"}, {options.settingsPath, "the settings file"}});
    // The output is refused when it matches the input or the settings file, or when checkOutput
    // refuses it for another reason; refusalMessage turns that into the text to print.
    const OutputCheck check = checkOutput(options.output, keep);
    if (check.state == OutputState::Refused) return refusalMessage(options.output, check);
    return std::nullopt;
}

}  // namespace reviv::cli
