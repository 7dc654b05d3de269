/*
 * Reads a whole file into bytes; a file that cannot be opened gives an empty vector.
 */
#include "testsupport/FileBytes.h"

#include <fstream>
#include <iterator>

namespace reviv::test {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace reviv::test
