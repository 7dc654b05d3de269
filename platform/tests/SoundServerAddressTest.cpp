// The server address the device messages name is where the client library
// looks: PULSE_SERVER, else the runtime folder's socket by the variables
// that move it.
#include "platform/SoundServerAddress.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

TEST(SoundServerAddress, FollowsTheVariablesTheClientLibraryReads) {
    using Opt = std::optional<std::string>;
    struct Case {
        const char* name;
        Opt server, runtimePath, xdgRuntime, home;
        const char* address;
    };
    // Each row gives PULSE_SERVER, PULSE_RUNTIME_PATH, XDG_RUNTIME_DIR and HOME, with nullopt for
    // unset. The expected address is the first non-empty one of these: the server string itself,
    // the runtime path plus "native", the XDG folder plus "pulse/native", or else HOME's
    // .config/pulse folder named after the machine.
    const Case cases[] = {
        {"PULSE_SERVER first", "unix:/srv/pulse/native", "/rt", "/run/user/7", "/home/u", "unix:/srv/pulse/native"},
        {"a remote server", "tcp:studio:4713", std::nullopt, "/run/user/7", "/home/u", "tcp:studio:4713"},
        {"PULSE_RUNTIME_PATH over XDG_RUNTIME_DIR", std::nullopt, "/tmp/rt/", "/run/user/7", "/home/u",
         "unix:/tmp/rt/native"},
        {"XDG_RUNTIME_DIR", std::nullopt, std::nullopt, "/run/user/7", "/home/u", "unix:/run/user/7/pulse/native"},
        {"empty variables count as unset", "", "", "/run/user/7", "/home/u", "unix:/run/user/7/pulse/native"},
        {"neither: the per-machine folder", std::nullopt, std::nullopt, std::nullopt, "/home/u",
         "unix:/home/u/.config/pulse/m1-runtime/native"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fifth field "m1" names the per-machine fallback folder, giving "m1-runtime" in the
        // last row.
        EXPECT_EQ(soundServerAddress({c.server, c.runtimePath, c.xdgRuntime, c.home, "m1"}), c.address);
    }
}

TEST(SoundServerAddress, TheCauseLineNamesIt) {
    const std::string cause = noSoundServerCause();
    // rfind starting at 0 can only match at the beginning, so this checks that the cause text
    // begins with the phrase, the default address and " (".
    EXPECT_EQ(cause.rfind("No sound server answers at " + soundServerAddress() + " (", 0), 0u) << cause;
}

}  // namespace
}  // namespace reviv
