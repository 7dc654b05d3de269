// The MIDI document fuzzers' seeds and every input that once broke them, fed
// through the fuzzers' own steps.
#include <gtest/gtest.h>

#include "SavedInputs.h"
#include "SmfDocumentDriver.h"

namespace reviv {
namespace {

TEST(SmfReaderFuzzInputs, OpenPlayAndSeek) {
    const auto inputs = fuzz::savedInputs(REVIV_FUZZ_DIR, "smf_reader");
    EXPECT_FALSE(inputs.empty());
    for (const fuzz::SavedInput& input : inputs) {
        SCOPED_TRACE(input.name);
        fuzz::exerciseSmfReader(input.bytes);
    }
}

TEST(SmfReaderFuzzInputs, AppendTrack) {
    const auto inputs = fuzz::savedInputs(REVIV_FUZZ_DIR, "smf_append");
    EXPECT_FALSE(inputs.empty());
    for (const fuzz::SavedInput& input : inputs) {
        SCOPED_TRACE(input.name);
        fuzz::exerciseAppendTrack(input.bytes);
    }
}

}  // namespace
}  // namespace reviv
