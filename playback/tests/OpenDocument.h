#pragma once
// Opens a document the test expects to be valid.
#include <gtest/gtest.h>

#include <memory>

#include "SmfTestFiles.h"
#include "playback/SmfReader.h"

namespace reviv::test {

inline std::unique_ptr<SmfReader> open(const Bytes& file) {
    std::unique_ptr<SmfReader> reader;
    EXPECT_EQ(SmfReader::openMemory(file, reader), SmfResult::ReadOk);
    return reader;
}

}  // namespace reviv::test
