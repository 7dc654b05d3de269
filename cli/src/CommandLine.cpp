#include "cli/CommandLine.h"

#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace reviv::cli {

namespace {

bool isPresetName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-';
        if (!ok) return false;
    }
    return true;
}

ParseResult usageError(std::string message) { return ParseResult{std::nullopt, std::move(message)}; }

std::optional<int> parseHeight(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < MinSpectrumHeight || value > MaxSpectrumHeight) return std::nullopt;
    return value;
}

}  // namespace

const char* usageText() {
    return "Usage: revivaruvivodi-convert [--settings FILE.stx | --preset NAME] [--align-onsets]\n"
           "                              [--spectrum-height N] INPUT.wav OUTPUT.mid\n"
           "       revivaruvivodi-convert inspect FILE.mid\n"
           "       revivaruvivodi-convert --help | --version\n"
           "\n"
           "Converts the notes sung or played in a WAV file (PCM, mono or stereo, 8 or 16 bit,\n"
           "11025, 22050 or 44100 Hz) into a MIDI file; an output name ending in .rmi gives a\n"
           "RIFF MIDI file.\n"
           "\n"
           "  --settings FILE.stx    analysis settings from a settings file (default: the fallbacks)\n"
           "  --preset NAME          the shipped settings for voice, whistle, winds, bowed, plucked,\n"
           "                         piano or synth\n"
           "  --align-onsets         record each note from the estimated start of its sound rather\n"
           "                         than from the moment it was recognised\n"
           "  --spectrum-height N    amplitude scale of the analysis, 1..16384 (default: 144, as the window)\n"
           "  inspect FILE.mid       print the header, the tempo map, the length and the events\n"
           "\n"
           "Exit status: 0 file written, 1 conversion or reading error, 2 usage error,\n"
           "3 no note recorded (no file written).\n";
}

ParseResult parseCommandLine(std::span<const char* const> args) {
    Options options;
    options.command = Command::Convert;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string_view arg = args[k];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            positional.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.command = Command::Help;
            return ParseResult{options, {}};
        } else if (arg == "--version") {
            options.command = Command::Version;
            return ParseResult{options, {}};
        } else if (arg == "--align-onsets") {
            options.alignOnsets = true;
        } else if (arg == "--settings" || arg == "--spectrum-height" || arg == "--preset") {
            if (k + 1 >= args.size()) return usageError(std::string(arg) + " needs a value");
            const std::string_view value = args[++k];
            if (arg == "--settings") {
                options.settingsPath = value;
            } else if (arg == "--preset") {
                if (!isPresetName(value))
                    return usageError("--preset takes a name of letters, digits and '-', not \"" +
                                      std::string(value) + "\"");
                options.preset = value;
            } else {
                options.spectrumHeight = parseHeight(value);
                if (!options.spectrumHeight)
                    return usageError("--spectrum-height takes a whole number from 1 to " +
                                      std::to_string(MaxSpectrumHeight) + ", not \"" +
                                      std::string(value) + "\"");
            }
        } else {
            return usageError("unknown option " + std::string(arg));
        }
    }

    if (!options.settingsPath.empty() && !options.preset.empty())
        return usageError("--settings and --preset both choose the settings: give one");
    if (!positional.empty() && positional[0] == "inspect") {
        if (positional.size() != 2) return usageError("inspect takes one MIDI file");
        if (!options.settingsPath.empty() || options.spectrumHeight || !options.preset.empty() ||
            options.alignOnsets)
            return usageError("inspect takes no conversion options");
        options.command = Command::Inspect;
        options.input = positional[1];
        return ParseResult{options, {}};
    }
    if (positional.size() != 2) return usageError("expected an input WAV file and an output MIDI file");
    options.input = positional[0];
    options.output = positional[1];
    return ParseResult{options, {}};
}

std::optional<std::string> outputConflict(const Options& options) {
    if (options.command != Command::Convert) return std::nullopt;
    // equivalent() compares the files themselves: another spelling of the
    // path, a symbolic link or a hard link to the same file all match.
    const auto sameFile = [](const std::string& a, const std::string& b) {
        std::error_code ec;
        return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec) && !ec;
    };
    if (sameFile(options.output, options.input))
        return "the output " + options.output + " is the input file; the MIDI file would replace the audio";
    if (sameFile(options.output, options.settingsPath))
        return "the output " + options.output + " is the settings file; the MIDI file would replace it";
    return std::nullopt;
}

}  // namespace reviv::cli
