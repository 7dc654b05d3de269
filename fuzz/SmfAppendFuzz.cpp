// libFuzzer entry: appendTrack on a fuzzed document with a fuzzed track.
#include <cstddef>
#include <cstdint>

#include "SmfDocumentDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reviv::fuzz::exerciseAppendTrack({data, size});
    return 0;
}
