#pragma once
// A file opened for reading by position. Owns the descriptor. Only a regular
// file is opened: a FIFO, a device or a folder would block the conversion or
// never end, so it is refused at once.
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
    // The descriptor, for a library that reads the file itself; still owned here.
    int descriptor() const { return fd_; }

    // Reads up to n bytes at offset. Returns the count read (less than n only
    // at the end of the file) or -1 on a read error.
    int64_t readAt(uint64_t offset, void* dst, size_t n);
    // The size of the open file in bytes.
    uint64_t size() const;

    // Why the last open or read failed, as a person reads it; empty when
    // neither did.
    const std::string& failure() const { return failure_; }

private:
    int fd_ = -1;
    std::string failure_;
};

}  // namespace reviv
