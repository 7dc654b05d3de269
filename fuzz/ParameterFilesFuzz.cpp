// libFuzzer entry: the equalizer, harmonic model and filter file readers.
#include <cstddef>
#include <cstdint>

#include "SettingsDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reviv::fuzz::exerciseParameterFiles({data, size});
    return 0;
}
