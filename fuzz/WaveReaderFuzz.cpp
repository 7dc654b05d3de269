// libFuzzer entry: the WAV file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "WaveReaderDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reviv::fuzz::exerciseWaveReader({data, size});
    return 0;
}
