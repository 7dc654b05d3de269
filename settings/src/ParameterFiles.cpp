/*
 * Reads and writes three kinds of small parameter files (equalizer, harmonic model and filter),
 * each a list of decimal numbers, one per line. Parsing looks only at the first NoteCount or
 * HarmonicCount lines and then bounds or normalises the values according to the kind. Formatting
 * writes each value followed by an LF. The read functions replace the caller's array only when the
 * file could be read, and the write functions hand the formatted text to saveWholeFile.
 * parameterFileInfo gives each kind its extension, file-dialog filter, folder and error-message
 * prefixes.
 */
#include "settings/ParameterFiles.h"

#include "platform/AtomicFile.h"
#include "settings/DecimalParse.h"


namespace reviv {

namespace {

// The first `count` lines of a text, without their line ends; missing lines
// are empty.
template <size_t count>
std::array<std::string_view, count> firstLines(std::string_view text) {
    // The array is value-initialised, so slots past the end of the text stay empty views.
    std::array<std::string_view, count> lines{};
    for (size_t i = 0; i < count && !text.empty(); ++i) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A CR is dropped only when an LF follows it, so a last line "5\r" with no LF keeps its
        // CR.
        if (!line.empty() && line.back() == '\r' && nl != std::string_view::npos) line.remove_suffix(1);
        lines[i] = line;
        // Without a further LF the rest of the text has been used, so the loop stops.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
    return lines;
}

template <size_t count>
std::string formatLines(const std::array<int32_t, count>& values) {
    std::string out;
    for (const int32_t v : values) {
        out += std::to_string(v);
        out += '\n';
    }
    return out;
}

template <typename Values, typename Parse>
bool readValues(const std::filesystem::path& path, Values& values, Parse parse) {
    std::string text;
    bool missing = false;
    // On any read failure the caller's values are left as they were.
    if (!readWholeFile(path, text, missing)) return false;
    values = parse(text);
    return true;
}

}  // namespace

// The three infos are function-local statics built on first call, so the returned references stay
// valid.
const ParameterFileInfo& parameterFileInfo(ParameterFileKind kind) {
    static const ParameterFileInfo equalizer{"equ", "Equalizer Files (*.equ)|*.equ||", EqualizersFolder,
                                             "Can't open equalizer file ", "Can't open for saving equalizer file "};
    static const ParameterFileInfo harmonic{"hrm", "Harmonic Model Files (*.hrm)|*.hrm||", HarmonicModelsFolder,
                                            "Can't open harmonic model file ",
                                            "Can't open for saving harmonic model file "};
    static const ParameterFileInfo filter{"flt", "Filter Files (*.flt)|*.flt||", FiltersFolder,
                                          "Can't open filter file ", "Can't open for saving filter file "};
    switch (kind) {
        case ParameterFileKind::Equalizer: return equalizer;
        case ParameterFileKind::HarmonicModel: return harmonic;
        // Filter, and any value not named in the switch, gets the filter info.
        case ParameterFileKind::Filter: break;
    }
    return filter;
}

EqualizerValues parseEqualizerText(std::string_view text) {
    EqualizerValues values{};
    const auto lines = firstLines<NoteCount>(text);
    for (int i = 0; i < NoteCount; ++i) {
        const auto v = static_cast<int32_t>(parseLeadingUnsigned(lines[i]));
        // Only 0 to 2000 inclusive is accepted, so 2001 becomes DefaultEqualizerPos.
        values[i] = (v >= 0 && v <= 2000) ? v : DefaultEqualizerPos;
    }
    return values;
}

HarmonicValues parseHarmonicModelText(std::string_view text) {
    HarmonicValues values{};
    const auto lines = firstLines<HarmonicCount>(text);
    // Harmonic values are kept as parsed, with no range check.
    for (int i = 0; i < HarmonicCount; ++i) values[i] = parseLeadingSigned(lines[i]);
    return values;
}

FilterFlags parseFilterText(std::string_view text) {
    FilterFlags flags{};
    const auto lines = firstLines<NoteCount>(text);
    // Any nonzero value reads as 1.
    for (int i = 0; i < NoteCount; ++i) flags[i] = parseLeadingUnsigned(lines[i]) != 0 ? 1 : 0;
    return flags;
}

std::string formatEqualizerText(const EqualizerValues& values) { return formatLines(values); }
std::string formatHarmonicModelText(const HarmonicValues& values) { return formatLines(values); }

std::string formatFilterText(const FilterFlags& flags) {
    FilterFlags normalised{};
    // Flags are cut down to 0 or 1 before writing, which is all that parseFilterText reads back.
    for (int i = 0; i < NoteCount; ++i) normalised[i] = flags[i] != 0 ? 1 : 0;
    return formatLines(normalised);
}

bool readEqualizerFile(const std::filesystem::path& path, EqualizerValues& values) {
    return readValues(path, values, parseEqualizerText);
}
bool readHarmonicModelFile(const std::filesystem::path& path, HarmonicValues& values) {
    return readValues(path, values, parseHarmonicModelText);
}
bool readFilterFile(const std::filesystem::path& path, FilterFlags& flags) {
    return readValues(path, flags, parseFilterText);
}

bool writeEqualizerFile(const std::filesystem::path& path, const EqualizerValues& values) {
    return saveWholeFile(path, formatEqualizerText(values));
}
bool writeHarmonicModelFile(const std::filesystem::path& path, const HarmonicValues& values) {
    return saveWholeFile(path, formatHarmonicModelText(values));
}
bool writeFilterFile(const std::filesystem::path& path, const FilterFlags& flags) {
    return saveWholeFile(path, formatFilterText(flags));
}

}  // namespace reviv
