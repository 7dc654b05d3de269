// What reading a settings file passes over silently is found, with its line
// and key and the value used instead; a file far too large is not read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/Profile.h"
#include "settings/SettingsFileCheck.h"

namespace reviv {
namespace {

TEST(SettingsFileCheck, ReportsWhatReadingPassesOver) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<size_t, std::string>> problems;  // line, part of the text
    };
    const Case cases[] = {
        {"a file the window saves", "[Default]\r\nAuto Tune=0\r\nVolume=100\r\nPitch Bend Range=2\r\n", {}},
        {"a profile", "[Default]\nWaveIn Device=Mic\nLoop=1\n[Working Directory]\nFilters=/x\n", {}},
        {"comments and blank lines", "; mine\n\n[Default]\n# note\nGate=800\n", {}},
        {"misspelled section", "[Defualt]\nVolume=90\n",
         {{0, "holds no section [Default]: every key takes its fallback"},
          {1, "[Defualt] is not a section this program reads"}}},
        {"unknown key", "[Default]\nVolme=90\n", {{2, "Volme is not a key of section [Default]"}}},
        {"out of range with a fallback", "[Default]\nPitch Bend Range=100\nTranspose=-121\n",
         {{2, "Pitch Bend Range=100 is outside 1..24: 2 is used"}, {3, "Transpose=-121 is outside -120..120: 0 is used"}}},
        {"out of range keeping the current value", "[Default]\nHarmonic 1 Scale=0\nNot muted 5=2\n",
         {{2, "Harmonic 1 Scale=0 is outside 1..1000: the current value is kept"},
          {3, "Not muted 5=2 is outside 0..1: the current value is kept"}}},
        {"not a whole number", "[Default]\nVolume=90 dB\nSensitivity=abc\n",
         {{2, "Volume=90 dB is not a whole number: read as 90"}, {3, "Sensitivity=abc is not a whole number: read as 0"}}},
        {"a key given twice", "[Default]\nGate=10\ngate=20\n", {{3, "gate repeats the key of line 2"}}},
        {"keys match without case", "[default]\nVOLUME=90\n", {}},
        {"binary data", std::string("[Default]\nVolume=9\0\x01", 20), {{0, "is not a settings file (it holds binary data)"}}},
        {"text that is no settings file", "hello\nworld\n",
         {{0, "is not a settings file"}, {1, "\"hello\" is neither a key=value line nor a section"},
          {2, "\"world\" is neither"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SettingsProblem> found = checkSettingsText(c.text);
        // ASSERT stops the case when the counts differ, before the loop could index past the end
        // of either vector.
        ASSERT_EQ(found.size(), c.problems.size());
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].line, c.problems[k].first);
            // Only a substring is compared, so the rest of the report's wording can change without
            // breaking the test.
            EXPECT_NE(found[k].text.find(c.problems[k].second), std::string::npos) << found[k].text;
        }
    }
}

// A file larger than any settings file is not read at all, and the profile
// reads it as empty and never writes over it.
TEST(SettingsFileCheck, AFileFarTooLargeIsNotRead) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs in parallel from sharing the file.
    const fs::path file = fs::path(testing::TempDir()) / ("reviv-huge-" + std::to_string(::getpid()) + ".stx");
    {
        std::ofstream out(file);
        out << "[Default]\nVolume=7\n";
    }
    // resize_file pads the valid text with zero bytes up to one byte past MaxProfileFileBytes. So
    // size alone is what makes the file TooLarge.
    fs::resize_file(file, MaxProfileFileBytes + 1);
    EXPECT_EQ(checkSettingsFile(file).state, SettingsFileState::TooLarge);
    Profile profile(file);
    EXPECT_EQ(profile.readInt("Default", "Volume", -1), -1);
    EXPECT_FALSE(profile.writeInt("Default", "Volume", 3));
    // An unchanged size shows that the refused write did not touch the file.
    EXPECT_EQ(fs::file_size(file), MaxProfileFileBytes + 1);
    EXPECT_EQ(checkSettingsFile(file.string() + ".none").state, SettingsFileState::Missing);
    // The file is outside a TempFolder, so it has to be removed by hand.
    fs::remove(file);
}

}  // namespace
}  // namespace reviv
