// The settings fuzzers' seeds and every input that once broke them, fed
// through the fuzzers' own steps.
#include <gtest/gtest.h>

#include "SavedInputs.h"
#include "SettingsDriver.h"

namespace reviv {
namespace {

TEST(SettingsFuzzInputs, ProfileLoadSaveAndLoadAgain) {
    const auto inputs = fuzz::savedInputs(REVIV_FUZZ_DIR, "profile");
    EXPECT_FALSE(inputs.empty());
    for (const fuzz::SavedInput& input : inputs) {
        SCOPED_TRACE(input.name);
        fuzz::exerciseProfile(input.bytes);
    }
}

TEST(SettingsFuzzInputs, ParameterFiles) {
    const auto inputs = fuzz::savedInputs(REVIV_FUZZ_DIR, "parameter_files");
    EXPECT_FALSE(inputs.empty());
    for (const fuzz::SavedInput& input : inputs) {
        SCOPED_TRACE(input.name);
        fuzz::exerciseParameterFiles(input.bytes);
    }
}

}  // namespace
}  // namespace reviv
