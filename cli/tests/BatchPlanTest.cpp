#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "cli/BatchPlan.h"

namespace reviv::cli {
namespace {

namespace fs = std::filesystem;

// The smallest complete MIDI file: a header and one empty track.
const std::string kMidiFile("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26);

class BatchPlanning : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / ("reviv-batch-plan-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        for (const char* name : {"in/a.wav", "in/b.FLAC", "in/deep/er/c.mp3", "in/deep/readme.txt", "in/deep/d.Ogg",
                                 "x/a.opus", "y/a.opus", "out/b.mid"}) {
            fs::create_directories((dir_ / name).parent_path());
            std::ofstream(dir_ / name, std::ios::binary) << (fs::path(name).extension() == ".mid" ? kMidiFile : "x");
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
        EXPECT_EQ(plan.jobs[2].refusal, "");
        EXPECT_EQ(plan.jobs[2].kept, !force) << "a complete MIDI file is kept unless forced";
    }
    // An input in the output folder whose output would be itself.
    options.inputs = {p("out/b.mid")};
    const BatchPlan self = planBatch(options);
    ASSERT_EQ(self.jobs.size(), 1u);
    EXPECT_NE(self.jobs[0].refusal.find("is the input file"), std::string::npos);

    options.folders = {p("in/a.wav")};
    EXPECT_NE(planBatch(options).error, "");
}

// The shards of a batch together are the batch: each job in exactly one
// shard, with the name and refusal it has in the whole plan (a name two
// inputs share is refused in whichever shard holds them), whatever the
// shard count.
TEST_F(BatchPlanning, ShardsPartitionTheWholePlan) {
    fs::remove(dir_ / "out/b.mid");  // an existing output is another matter (below)
    Options options;
    options.outDir = p("out");
    options.inputs = {p("x/a.opus"), p("y/a.opus")};
    options.folders = {p("in")};
    const BatchPlan whole = planBatch(options);
    ASSERT_EQ(whole.error, "");
    ASSERT_EQ(whole.jobs.size(), 6u);
    for (const int count : {1, 2, 3, 6, 10}) {
        std::vector<const BatchJob*> seen(whole.jobs.size(), nullptr);
        for (int index = 0; index < count; ++index) {
            SCOPED_TRACE(std::to_string(index) + "/" + std::to_string(count));
            options.shard = Shard{index, count};
            const BatchPlan part = planBatch(options);
            EXPECT_EQ(part.batchSize, whole.jobs.size());
            size_t position = static_cast<size_t>(index);
            for (const BatchJob& job : part.jobs) {
                ASSERT_LT(position, whole.jobs.size());
                EXPECT_EQ(job.input, whole.jobs[position].input);
                EXPECT_EQ(job.output, whole.jobs[position].output);
                EXPECT_EQ(job.refusal, whole.jobs[position].refusal);
                position += static_cast<size_t>(count);
            }
            EXPECT_GE(position, whole.jobs.size()) << "a job left out";
        }
    }
}

// A MIDI file that exists is kept by a shard and by a whole batch (the job
// was done before an interruption); --force replaces it in both.
TEST_F(BatchPlanning, AShardKeepsOutputsThatExist) {
    Options options;
    options.outDir = p("out");
    options.inputs = {p("in/a.wav"), p("in/b.FLAC")};
    struct Case {
        const char* name;
        std::optional<Shard> shard;
        bool force;
        bool kept;
        std::string refusal;
    };
    const Case cases[] = {
        {"batch", std::nullopt, false, true, ""},
        {"forced batch", std::nullopt, true, false, ""},
        {"shard", Shard{1, 2}, false, true, ""},
        {"forced shard", Shard{1, 2}, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.shard = c.shard;
        options.force = c.force;
        const BatchPlan plan = planBatch(options);
        ASSERT_FALSE(plan.jobs.empty());
        const BatchJob& b = plan.jobs.back();
        EXPECT_EQ(b.output, p("out/b.mid"));
        EXPECT_EQ(b.kept, c.kept);
        EXPECT_EQ(b.refusal, c.refusal);
    }
}

// What is there is never written over unless it is a MIDI file of ours: a
// file that is no MIDI file, a link to another input of the batch or to the
// settings file, a link to nothing, a MIDI file that does not read.
TEST_F(BatchPlanning, RefusesOutputsThatAreNoMidiFileOrThatTheRunReads) {
    fs::create_directories(dir_ / "s");
    std::ofstream(dir_ / "s/my.stx") << "[Default]\n";
    struct Case {
        const char* name;
        std::function<void()> make;  // makes out/b.mid
        bool refusedWhenForced;
        const char* reason;
    };
    const Case cases[] = {
        {"audio file", [&] { std::ofstream(dir_ / "out/b.mid") << "RIFF....WAVE"; }, true, "is not a MIDI file"},
        {"link to another input", [&] { fs::create_symlink(dir_ / "in/a.wav", dir_ / "out/b.mid"); }, true,
         "is the input file"},
        {"hard link to the settings", [&] { fs::create_hard_link(dir_ / "s/my.stx", dir_ / "out/b.mid"); }, true,
         "is the settings file"},
        {"link to nothing", [&] { fs::create_symlink(dir_ / "none.mid", dir_ / "out/b.mid"); }, true,
         "link to nothing"},
        {"broken MIDI file", [&] { std::ofstream(dir_ / "out/b.mid") << "MThd\x01"; }, false, "does not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool force : {false, true}) {
            fs::remove(dir_ / "out/b.mid");
            c.make();
            Options options;
            options.outDir = p("out");
            options.inputs = {p("in/a.wav"), p("in/b.FLAC")};
            options.settingsPath = p("s/my.stx");
            options.force = force;
            const BatchPlan plan = planBatch(options);
            ASSERT_EQ(plan.jobs.size(), 2u);
            const BatchJob& b = plan.jobs.back();
            EXPECT_FALSE(b.kept);
            if (force && !c.refusedWhenForced) {
                EXPECT_EQ(b.refusal, "");
            } else {
                EXPECT_NE(b.refusal.find(c.reason), std::string::npos) << b.refusal;
            }
        }
    }
}

// A folder below -r that cannot be read, and a broken link with an audio
// name there, are failed jobs of the plan, not skipped.
TEST_F(BatchPlanning, ReportsFoldersItCannotReadAndBrokenLinks) {
    fs::create_directories(dir_ / "in/locked");
    std::ofstream(dir_ / "in/locked/z.wav") << "x";
    fs::create_symlink(dir_ / "gone.wav", dir_ / "in/deep/gone.wav");
    fs::permissions(dir_ / "in/locked", fs::perms::none);
    // Permissions bind an ordinary user only.
    const bool permissionsBind = ::access((dir_ / "in/locked").c_str(), R_OK) != 0;
    Options options;
    options.outDir = p("out");
    options.folders = {p("in")};
    const BatchPlan plan = planBatch(options);
    fs::permissions(dir_ / "in/locked", fs::perms::owner_all);
    ASSERT_EQ(plan.error, "");
    std::vector<std::string> refused;
    for (const BatchJob& job : plan.jobs)
        if (job.output.empty()) refused.push_back(job.refusal);
    ASSERT_EQ(refused.size(), permissionsBind ? 2u : 1u);
    EXPECT_NE(refused[0].find("gone.wav: a symbolic link to nothing"), std::string::npos) << refused[0];
    if (permissionsBind) {
        EXPECT_NE(refused[1].find("locked: the folder cannot be read"), std::string::npos) << refused[1];
    }
}

TEST(BatchPlan, KnowsAudioFilesByTheirExtension) {
    for (const char* name : {"a.wav", "B.WAV", "c.flac", "d.ogg", "e.oga", "f.opus", "g.mp3", "h.aiff", "i.au", "j.caf"})
        EXPECT_TRUE(isAudioFileName(name)) << name;
    for (const char* name : {"a.mid", "b.txt", "wav", "c.wav.bak", "d"}) EXPECT_FALSE(isAudioFileName(name)) << name;
}

}  // namespace
}  // namespace reviv::cli
