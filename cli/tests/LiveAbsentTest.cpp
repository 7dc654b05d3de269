// The converter-only build: every live command says in one line that the
// live mode is not there and ends with its own status; nothing is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ConvertProgram.h"

namespace reviv {
namespace {

using namespace cli_test;

TEST_F(ConvertProgram, LiveSaysItIsNotInThisBuild) {
    const std::string take = path("take.mid");
    for (const std::string& args : {std::string("live"), std::string("live --list"),
                                    "live --preset auto --align-onsets --record " + quoted(take),
                                    std::string("live --input 'Monitor of Null Output' --midi-out 'MIDI Mapper'")}) {
        SCOPED_TRACE(args);
        const ProgramRun r = run(args);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("live is not in this build"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(take));
    }
    // A wrong live command line is still a usage error.
    EXPECT_EQ(run("live song.wav").status, 2);
}

}  // namespace
}  // namespace reviv
