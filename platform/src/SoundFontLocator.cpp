/*
 * Lists SoundFont files in a directory: the two fixed names first and in that order when present,
 * then every other .sf2 file sorted by path.
 */
#include "platform/SoundFontLocator.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace reviv {

std::vector<std::string> soundFontCandidates(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> preferred;
    for (const char* name : {"FluidR3_GM.sf2", "TimGM6mb.sf2"}) {
        std::error_code ec;
        const fs::path p = fs::path(dir) / name;
        if (fs::is_regular_file(p, ec)) preferred.push_back(p.string());
    }
    std::vector<std::string> others;
    std::error_code ec;
    // Any error reading the directory, including a missing one, ends the scan without throwing and
    // keeps what was already found.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string ext = p.extension().string();
        // The extension test ignores case, so FONT.SF2 is found too, while the two fixed names are
        // matched exactly.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        std::error_code fileError;
        if (ext != ".sf2" || !fs::is_regular_file(p, fileError)) continue;
        // Skips the fixed files already listed so none appears twice.
        if (std::find(preferred.begin(), preferred.end(), p.string()) == preferred.end()) others.push_back(p.string());
    }
    std::sort(others.begin(), others.end());
    preferred.insert(preferred.end(), others.begin(), others.end());
    return preferred;
}

}  // namespace reviv
