#pragma once
// The inputs kept for one fuzz target: its seeds (fuzz/corpus/<target>/) and
// the inputs that once broke it (fuzz/regressions/<target>/), for the
// regression tests that feed them through the fuzzer's own steps.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace reviv::fuzz {

struct SavedInput {
    std::string name;  // kind/file, e.g. "regressions/crash-1234"
    std::vector<uint8_t> bytes;
};

// `fuzzFolder` is the repository's fuzz/ folder.
inline std::vector<SavedInput> savedInputs(const std::filesystem::path& fuzzFolder, const std::string& target) {
    std::vector<SavedInput> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        const std::filesystem::path folder = fuzzFolder / kind / target;
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.push_back({std::string(kind) + "/" + entry.path().filename().string(),
                              std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
        }
    }
    std::sort(inputs.begin(), inputs.end(), [](const SavedInput& a, const SavedInput& b) { return a.name < b.name; });
    return inputs;
}

}  // namespace reviv::fuzz
