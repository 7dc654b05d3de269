#pragma once
// A file opened for reading by position. Owns the descriptor.
#include <cstddef>
#include <cstdint>
#include <string>

namespace reviv {

class WaveFile {
public:
    WaveFile() = default;
    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Reads up to n bytes at offset. Returns the count read (less than n only
    // at the end of the file) or -1 on a read error.
    int64_t readAt(uint64_t offset, void* dst, size_t n);

private:
    int fd_ = -1;
};

}  // namespace reviv
