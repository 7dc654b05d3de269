// libFuzzer entry: the profile reader, then loadSettings and a save read back.
#include <cstddef>
#include <cstdint>

#include "SettingsDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reviv::fuzz::exerciseProfile({data, size});
    return 0;
}
