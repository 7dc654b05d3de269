/*
 * Checks a settings text line by line and returns its problems, each with a line number, the key
 * or section concerned, and a message saying what the program does instead. A single pass tracks
 * the current section, the first line of each section and each [Default] key, and checks [Default]
 * keys against knownKeys. knownKeys is built once from the same key lists the loader visits, plus
 * the window's keys. checkSettingsFile reads the file under the profile size limit; it checks the
 * text only when the read succeeds and otherwise reports why it failed.
 */
#include "settings/SettingsFileCheck.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "platform/AtomicFile.h"
#include "settings/DecimalParse.h"
#include "settings/Profile.h"
#include "settings/SettingsModel.h"
#include "settings/WorkingFolders.h"
#include "SettingsKeys.h"

namespace reviv {

namespace {

// Unlike trim in the INI code, this also strips a trailing CR, so CR LF lines are checked the same
// as LF lines.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// An optionally signed run of digits and nothing else.
bool isWholeNumber(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

struct Rule {
    std::string name;  // as the program writes it
    KeyRule rule;
    // false marks keys with text values; these skip the number checks.
    bool integer = true;
};

// Every key of section "Default" this program reads, by its lower-case name.
const std::map<std::string, Rule>& knownKeys() {
    // Built once, on first call, from a default model; only the names and rules are used. A later
    // name that is the same in lower case overwrites an earlier one.
    static const std::map<std::string, Rule> keys = [] {
        std::map<std::string, Rule> all;
        const SettingsModel model;
        const auto add = [&](const std::string& name, const int32_t&, const KeyRule& rule) {
            all[lower(name)] = Rule{name, rule, true};
        };
        visitKeys(model, add);
        visitOwnKeys(model, add);
        // The window's own keys of the profile: a profile given as a settings
        // file holds them.
        for (const char* flagKey : {"MidiMustPlay", "SpeakerMustPlay", "Start Wave In", "Loop", "Align Onsets"})
            all[lower(flagKey)] = Rule{flagKey, flag(0), true};
        for (const char* text : {"WaveIn Device", "WaveIn Device Id", "MidiOut Device", "MidiOut Device Id"})
            all[lower(text)] = Rule{text, {}, false};
        return all;
    }();
    return keys;
}

// The value a key with an invalid value gets, as words.
std::string usedInstead(const KeyRule& rule) {
    if (rule.keepsCurrent) return "the current value is kept";
    // A rule with fallback 5 gives "5 is used".
    return std::to_string(rule.fallback) + " is used";
}

}  // namespace

std::vector<SettingsProblem> checkSettingsText(std::string_view text) {
    std::vector<SettingsProblem> problems;
    // The mark is skipped so that a '[' on the first line is seen.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Bytes no text file holds: this is no settings file, whatever else it has.
    if (text.find('\0') != std::string_view::npos) {
        // Line number 0 marks a problem of the whole file.
        problems.push_back({0, {}, "is not a settings file (it holds binary data): every key takes its fallback"});
        return problems;
    }
    std::string section;  // lower case; empty before the first section
    bool sawDefault = false;
    bool anySettingsLine = false;
    size_t strayLines = 0;
    // Sections are stored as "name\n" and keys as "section\nkey", for example "default\nloop".
    // Trimmed names hold no LF, so the two kinds cannot collide.
    std::map<std::string, size_t> seen;  // "section\nkey" -> line
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        const size_t nl = text.find('\n');
        const std::string_view line = trim(text.substr(0, nl));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos) {
                problems.push_back({number, std::string(line), std::string(line) + " is not a section line (no closing ']'): ignored"});
                ++strayLines;
                continue;
            }
            const std::string_view name = trim(line.substr(1, close - 1));
            // section changes before the repeat check, so keys under a repeated header are still
            // checked, and any that repeat keys of the first such section are reported as repeats.
            section = lower(name);
            anySettingsLine = true;
            if (seen.count(section + "\n") > 0) {
                problems.push_back({number, std::string(name),
                                    "[" + std::string(name) + "] repeats the section of line " + std::to_string(seen[section + "\n"]) +
                                        ": only the first is read"});
                continue;
            }
            seen[section + "\n"] = number;
            // Both names are compared in lower case; the working-folder section is accepted
            // without a report.
            if (section == lower(DefaultSection)) {
                sawDefault = true;
            } else if (section != lower(WorkingDirectorySection)) {
                problems.push_back(
                    {number, std::string(name), "[" + std::string(name) + "] is not a section this program reads: ignored"});
            }
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            problems.push_back({number, {}, "\"" + std::string(line.substr(0, 40)) + "\" is neither a key=value line nor a section: ignored"});
            ++strayLines;
            continue;
        }
        // A key line counts as settings even outside [Default], so a file of only key=value lines
        // is reported as lacking [Default], not as no settings file.
        anySettingsLine = true;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        if (section != lower(DefaultSection)) continue;  // reported with its section, or a profile's folders
        const std::string id = section + "\n" + lower(key);
        // Repeats are matched ignoring case; the message quotes the line of the first one.
        if (const auto at = seen.find(id); at != seen.end()) {
            problems.push_back({number, std::string(key),
                                std::string(key) + " repeats the key of line " + std::to_string(at->second) + ": only the first is read"});
            continue;
        }
        seen[id] = number;
        const auto known = knownKeys().find(lower(key));
        if (known == knownKeys().end()) {
            problems.push_back({number, std::string(key), std::string(key) + " is not a key of section [Default]: ignored"});
            continue;
        }
        const Rule& rule = known->second;
        if (!rule.integer) continue;
        // Read as readChecked reads it. A value out of range is reported only for its range; the
        // whole-number check applies to values in range.
        const int32_t read = parseLeadingSigned(value);
        const bool inRange = read >= rule.rule.low && read <= rule.rule.high;
        if (!inRange) {
            problems.push_back({number, rule.name,
                                rule.name + "=" + std::string(value) + " is outside " + std::to_string(rule.rule.low) + ".." +
                                    std::to_string(rule.rule.high) + ": " + usedInstead(rule.rule)});
        } else if (!isWholeNumber(value)) {
            problems.push_back({number, rule.name,
                                rule.name + "=" + std::string(value) + " is not a whole number: read as " + std::to_string(read)});
        }
    }
    if (!sawDefault) {
        // Lines of text that are no settings at all, or none of ours.
        const bool notSettings = !anySettingsLine && strayLines > 0;
        // Inserted first, so the whole-file problem leads the list.
        problems.insert(problems.begin(),
                        {0, {},
                         notSettings ? "is not a settings file: every key takes its fallback"
                                     : "holds no section [Default]: every key takes its fallback"});
    }
    return problems;
}

SettingsFileCheck checkSettingsFile(const std::filesystem::path& path) {
    SettingsFileCheck check;
    std::string text;
    switch (readFileContent(path, text, MaxProfileFileBytes)) {
        case ReadStatus::Read:
            check.state = SettingsFileState::Read;
            // Only text that was read is checked; every other status just sets the state.
            check.problems = checkSettingsText(text);
            break;
        case ReadStatus::Missing: check.state = SettingsFileState::Missing; break;
        case ReadStatus::NotRegular: check.state = SettingsFileState::NotRegular; break;
        case ReadStatus::TooLarge: check.state = SettingsFileState::TooLarge; break;
        case ReadStatus::Failed:
            check.state = SettingsFileState::Unreadable;
            // errno is as the failed read left it, with no call in between.
            check.reason = std::strerror(errno);
            break;
    }
    return check;
}

}  // namespace reviv
