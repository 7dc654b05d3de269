/*
 * Checks a settings file before use. If it cannot be read, writes the reason to err and returns
 * false; otherwise writes each problem found and returns true.
 */
#include "cli/SettingsReport.h"

#include <filesystem>

#include "session/PrintableText.h"
#include "settings/Profile.h"
#include "settings/SettingsFileCheck.h"

namespace reviv::cli {

bool reportSettingsFile(const std::string& path, std::FILE* err) {
    const SettingsFileCheck check = checkSettingsFile(path);
    const std::string name = printable(path);
    const auto refuse = [&](const std::string& why) {
        std::fprintf(err, "revivaruvivodi-convert: cannot read the settings file %s: %s\n", name.c_str(), why.c_str());
        return false;
    };
    switch (check.state) {
        case SettingsFileState::Missing: return refuse("no such file");
        case SettingsFileState::NotRegular: return refuse("not a regular file");
        case SettingsFileState::Unreadable: return refuse(check.reason);
        case SettingsFileState::TooLarge: {
            std::error_code ec;
            const auto size = std::filesystem::file_size(path, ec);
            // If the size cannot be read again here, 0 is shown.
            return refuse(std::to_string(ec ? 0 : size) + " bytes; a settings file is a few kilobytes (at most " +
                          std::to_string(MaxProfileFileBytes / 1024) + " KiB are read)");
        }
        case SettingsFileState::Read: break;
    }
    for (const SettingsProblem& p : check.problems) {
        if (p.line == 0)
            std::fprintf(err, "revivaruvivodi-convert: %s %s\n", name.c_str(), printable(p.text).c_str());
        else
            std::fprintf(err, "revivaruvivodi-convert: %s:%zu: %s\n", name.c_str(), p.line, printable(p.text).c_str());
    }
    // Flushed so the problems appear before whatever the run writes next.
    std::fflush(err);
    return true;
}

}  // namespace reviv::cli
