#include "WaveTestFiles.h"

#include <fstream>
#include <random>

namespace reviv::test {

namespace {
void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
}  // namespace

WaveFormat pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

Bytes fmtChunk(const WaveFormat& f, uint32_t extraBytes) {
    Bytes body;
    put16(body, f.formatTag);
    put16(body, f.channels);
    put32(body, f.samplesPerSec);
    put32(body, f.avgBytesPerSec);
    put16(body, f.blockAlign);
    put16(body, f.bitsPerSample);
    body.insert(body.end(), extraBytes, 0);
    return chunk("fmt ", body);
}

Bytes chunk(const char (&id)[5], const Bytes& body, uint32_t sizeField) {
    Bytes b(id, id + 4);
    put32(b, sizeField);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) b.push_back(0);  // pad byte
    return b;
}

Bytes chunk(const char (&id)[5], const Bytes& body) {
    return chunk(id, body, static_cast<uint32_t>(body.size()));
}

Bytes riffWave(const std::vector<Bytes>& chunks, int64_t sizeField) {
    Bytes inner{'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) inner.insert(inner.end(), c.begin(), c.end());
    Bytes b{'R', 'I', 'F', 'F'};
    put32(b, sizeField < 0 ? static_cast<uint32_t>(inner.size()) : static_cast<uint32_t>(sizeField));
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
}

Bytes waveFile(const WaveFormat& f, const Bytes& data) {
    return riffWave({fmtChunk(f), chunk("data", data)});
}

Bytes le16(const std::vector<int16_t>& values) {
    Bytes b;
    for (int16_t v : values) put16(b, static_cast<uint16_t>(v));
    return b;
}

TempFile::TempFile(const Bytes& content, const std::string& name) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("reviv-wave-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / name).string();
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

TempFile::~TempFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace reviv::test
