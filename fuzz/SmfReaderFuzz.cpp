// libFuzzer entry: the MIDI document reader from memory, then every stream buffer and seek snapshots.
#include <cstddef>
#include <cstdint>

#include "SmfDocumentDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reviv::fuzz::exerciseSmfReader({data, size});
    return 0;
}
