// The WAV fuzzer's seeds and every input that once broke it, fed through the
// fuzzer's own steps.
#include <gtest/gtest.h>

#include "SavedInputs.h"
#include "WaveReaderDriver.h"

namespace reviv {
namespace {

TEST(WaveReaderFuzzInputs, ConvertEveryInput) {
    const auto inputs = fuzz::savedInputs(REVIV_FUZZ_DIR, "wave_reader");
    EXPECT_FALSE(inputs.empty());
    for (const fuzz::SavedInput& input : inputs) {
        SCOPED_TRACE(input.name);
        fuzz::exerciseWaveReader(input.bytes);
    }
}

}  // namespace
}  // namespace reviv
