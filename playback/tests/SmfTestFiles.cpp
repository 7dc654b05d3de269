/*
 * Backs a test stream buffer with storage of its own.
 */
#include "SmfTestFiles.h"

namespace reviv::test {

TestBuffer::TestBuffer(uint32_t capacity) : storage(capacity, 0xCD) {
    buffer.data = storage.data();
    buffer.capacity = capacity;
}

}  // namespace reviv::test
