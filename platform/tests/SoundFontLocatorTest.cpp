/*
 * Runs soundFontCandidates on a scratch folder of empty files. The FluidR3 file comes first, then
 * TimGM6mb, then the other .sf2 files in either case ordered by name. Other extensions and
 * directories are left out, and a missing folder yields an empty list.
 */
#include "platform/SoundFontLocator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace reviv {
namespace {

namespace fs = std::filesystem;

class SoundFontDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the six X characters in place and creates the folder, so the template
        // must be a writable array, not a string literal.
        char templ[] = "/tmp/reviv-sf2-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override { fs::remove_all(dir_); }
    void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(SoundFontDir, PrefersFluidThenTimidityThenOthersByName) {
    for (const char* n : {"zeta.sf2", "TimGM6mb.sf2", "Alpha.SF2", "FluidR3_GM.sf2", "notes.txt", "beta.sf2"})
        touch(n);
    // A directory whose name ends in .sf2 must not appear among the candidates.
    fs::create_directory(dir_ / "folder.sf2");
    const std::vector<std::string> expected = {path("FluidR3_GM.sf2"), path("TimGM6mb.sf2"), path("Alpha.SF2"),
                                               path("beta.sf2"), path("zeta.sf2")};
    EXPECT_EQ(soundFontCandidates(dir_.string()), expected);
}

TEST_F(SoundFontDir, FallsBackToAnySoundFontWhenThePreferredAreMissing) {
    touch("other.sf2");
    EXPECT_EQ(soundFontCandidates(dir_.string()), std::vector<std::string>{path("other.sf2")});
}

TEST(SoundFontLocator, MissingFolderGivesNothing) {
    EXPECT_TRUE(soundFontCandidates("/nonexistent/reviv/sf2").empty());
}

}  // namespace
}  // namespace reviv
