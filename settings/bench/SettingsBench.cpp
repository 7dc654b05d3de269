// Cost of the profile work the window does at start-up and on close: parsing
// a full profile and loading every key, and writing every key back to disk
// with the atomic replacement (which waits for the disk).
#include "settings/SettingsIo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace reviv;

std::string fullProfileText() {
    IniDocument doc;
    doc.set("Working Directory", "Wave Files", "/home/user/Samples");
    writeWindowSettings(doc, WindowSettings{});
    writeSettings(doc, SettingsModel{});
    return doc.text();
}

void BM_ParseAndLoadSettings(benchmark::State& state) {
    const std::string text = fullProfileText();
    for (auto _ : state) {
        SettingsModel model;
        loadSettings(IniDocument::parse(text), model);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_ParseAndLoadSettings);

void BM_WriteSettingsInMemory(benchmark::State& state) {
    const IniDocument base = IniDocument::parse(fullProfileText());
    SettingsModel model;
    model.gatePosition = 123;
    for (auto _ : state) {
        IniDocument doc = base;
        writeSettings(doc, model);
        benchmark::DoNotOptimize(doc.text());
    }
}
BENCHMARK(BM_WriteSettingsInMemory);

void BM_SaveProfileOnCloseToDisk(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "reviv-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Profile profile(std::filesystem::path(folder) / "Revivaruvivodi.cfg");
    SettingsModel model;
    for (auto _ : state) {
        model.gatePosition = (model.gatePosition + 1) % 1001;
        if (!saveProfileOnClose(profile, WindowSettings{}, model)) state.SkipWithError("write failed");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveProfileOnCloseToDisk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
