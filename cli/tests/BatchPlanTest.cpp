#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/BatchPlan.h"

namespace reviv::cli {
namespace {

namespace fs = std::filesystem;

class BatchPlanning : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / ("reviv-batch-plan-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        for (const char* name : {"in/a.wav", "in/b.FLAC", "in/deep/er/c.mp3", "in/deep/readme.txt", "in/deep/d.Ogg",
                                 "x/a.opus", "y/a.opus", "out/b.mid"}) {
            fs::create_directories((dir_ / name).parent_path());
            std::ofstream(dir_ / name) << "x";
        }
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string p(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(BatchPlanning, NamesEachOutputAfterItsInput) {
    Options options;
    options.outDir = p("out");
    options.inputs = {p("x/a.opus"), p("in/a.wav")};
    options.folders = {p("in/deep")};
    const BatchPlan plan = planBatch(options);
    ASSERT_EQ(plan.error, "");
    struct Expected {
        std::string input, output, refusal;
    };
    // Named inputs first, then each folder's audio files in name order; a
    // shared name keeps the extensions; sub-folders of -r are kept.
    const std::vector<Expected> expected = {
        {p("x/a.opus"), p("out/a.opus.mid"), ""},
        {p("in/a.wav"), p("out/a.wav.mid"), ""},
        {p("in/deep/d.Ogg"), p("out/d.mid"), ""},
        {p("in/deep/er/c.mp3"), p("out/er/c.mid"), ""},
    };
    ASSERT_EQ(plan.jobs.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(plan.jobs[k].input, expected[k].input);
        EXPECT_EQ(plan.jobs[k].output, expected[k].output);
        EXPECT_EQ(plan.jobs[k].refusal, expected[k].refusal);
    }
}

TEST_F(BatchPlanning, RefusesOutputsThatExistOrThatTwoInputsShare) {
    Options options;
    options.outDir = p("out");
    // Same name, same extension, different folders: no name tells them apart.
    options.inputs = {p("x/a.opus"), p("y/a.opus"), p("in/b.FLAC")};
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "not forced");
        options.force = force;
        const BatchPlan plan = planBatch(options);
        ASSERT_EQ(plan.jobs.size(), 3u);
        EXPECT_NE(plan.jobs[0].refusal.find("more than one input"), std::string::npos);
        EXPECT_NE(plan.jobs[1].refusal.find("more than one input"), std::string::npos);
        EXPECT_EQ(plan.jobs[2].output, p("out/b.mid"));
        EXPECT_EQ(plan.jobs[2].refusal, force ? "" : p("out/b.mid") + " exists; --force replaces it");
    }
    // An input in the output folder whose output would be itself.
    options.inputs = {p("out/b.mid")};
    const BatchPlan self = planBatch(options);
    ASSERT_EQ(self.jobs.size(), 1u);
    EXPECT_NE(self.jobs[0].refusal.find("is the input file"), std::string::npos);

    options.folders = {p("in/a.wav")};
    EXPECT_NE(planBatch(options).error, "");
}

TEST(BatchPlan, KnowsAudioFilesByTheirExtension) {
    for (const char* name : {"a.wav", "B.WAV", "c.flac", "d.ogg", "e.oga", "f.opus", "g.mp3", "h.aiff"})
        EXPECT_TRUE(isAudioFileName(name)) << name;
    for (const char* name : {"a.mid", "b.txt", "wav", "c.wav.bak", "d"}) EXPECT_FALSE(isAudioFileName(name)) << name;
}

}  // namespace
}  // namespace reviv::cli
