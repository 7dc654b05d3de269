#pragma once
// Whole files as bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace reviv::test {

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);

}  // namespace reviv::test
