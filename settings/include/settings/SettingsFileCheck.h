#pragma once
// What a settings file holds that reading it passes over without a word:
// sections and keys this program does not know, values outside their range
// (and the value used instead), repeated keys, lines that are no settings
// line, and files that are no settings file at all. Reading is not changed
// by it; the converter prints these so that a misspelling does not go
// unnoticed.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace reviv {

struct SettingsProblem {
    size_t line = 0;   // 1-based; 0 for the file as a whole
    std::string key;   // the section or key concerned; may be empty
    std::string text;  // the key or section, what is wrong and what is used instead;
                       // for the whole file, what follows the file's name
};

// The problems of a settings file's text, in line order.
std::vector<SettingsProblem> checkSettingsText(std::string_view text);

enum class SettingsFileState {
    Read,        // checked: see the problems
    Missing,     // no such file
    NotRegular,  // a folder, FIFO or device
    Unreadable,  // exists and cannot be read
    TooLarge,    // larger than a settings file can be (MaxProfileFileBytes)
};

struct SettingsFileCheck {
    SettingsFileState state = SettingsFileState::Missing;
    std::string reason;  // for Unreadable: the system's
    std::vector<SettingsProblem> problems;
};

SettingsFileCheck checkSettingsFile(const std::filesystem::path& path);

}  // namespace reviv
