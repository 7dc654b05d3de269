/*
 * Builds WAV files byte by byte: little-endian writers, a PCM format block, RIFF chunks with pad
 * bytes, and whole files assembled from chunks. The chunk builders accept any size field, so tests
 * can produce headers that disagree with their bodies. WaveFileWriter streams 16-bit PCM to disk:
 * its constructor writes a header sized for a frame count given up front, and each write appends
 * samples, so the header matches the data only when that many frames are written. writeWave does
 * all of this in one call.
 */
#include "testsupport/WaveFiles.h"

namespace reviv::test {

namespace {

// "RIFF" <size> "WAVE", a 16-bit PCM "fmt " chunk and the "data" chunk's header.
Bytes pcmHeader(int rate, int channels, uint32_t dataBytes) {
    const WaveFields fields = pcmFields(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16);
    Bytes b{'R', 'I', 'F', 'F'};
    // The RIFF size counts "WAVE", the 24-byte fmt chunk and the 8-byte data header (36 bytes)
    // plus the samples; e.g. 6 data bytes give 42.
    putLe32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    const Bytes format = fmtChunk(fields);
    b.insert(b.end(), format.begin(), format.end());
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    putLe32(b, dataBytes);
    return b;
}

void writeBytes(std::ofstream& file, const Bytes& bytes) {
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void putLe16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putLe32(Bytes& out, uint32_t value) {
    // Least significant byte first; e.g. 22050 gives 22 56 00 00.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

Bytes le16(const std::vector<int16_t>& values) {
    Bytes b;
    b.reserve(values.size() * 2);
    for (int16_t v : values) putLe16(b, static_cast<uint16_t>(v));
    return b;
}

WaveFields pcmFields(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFields f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    // Bytes per frame; e.g. stereo 16-bit gives 4, and at 44100 Hz that is 176400 bytes per
    // second.
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

Bytes waveChunk(const char (&id)[5], const Bytes& body, uint32_t sizeField) {
    Bytes b(id, id + 4);
    putLe32(b, sizeField);
    b.insert(b.end(), body.begin(), body.end());
    // The pad byte keeps the next chunk at an even offset and is not counted in the size field.
    if (body.size() % 2 != 0) b.push_back(0);  // pad byte
    return b;
}

Bytes waveChunk(const char (&id)[5], const Bytes& body) {
    return waveChunk(id, body, static_cast<uint32_t>(body.size()));
}

Bytes fmtChunk(const WaveFields& f, uint32_t extraBytes) {
    Bytes body;
    putLe16(body, f.formatTag);
    putLe16(body, f.channels);
    putLe32(body, f.samplesPerSec);
    putLe32(body, f.avgBytesPerSec);
    putLe16(body, f.blockAlign);
    putLe16(body, f.bitsPerSample);
    // Extra bytes after the 16-byte PCM fields are counted in the chunk's size too.
    body.insert(body.end(), extraBytes, 0);
    return waveChunk("fmt ", body);
}

Bytes riffWave(const std::vector<Bytes>& chunks, int64_t sizeField) {
    Bytes inner{'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) inner.insert(inner.end(), c.begin(), c.end());
    Bytes b{'R', 'I', 'F', 'F'};
    // A negative sizeField means the real size of everything after the size field.
    putLe32(b, sizeField < 0 ? static_cast<uint32_t>(inner.size()) : static_cast<uint32_t>(sizeField));
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
}

Bytes waveFile(const WaveFields& fields, const Bytes& data) {
    return riffWave({fmtChunk(fields), waveChunk("data", data)});
}

bool writeWave(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels) {
    // The header is sized for samples.size() / channels frames; the samples are then written as
    // one block.
    WaveFileWriter writer(path, rate, channels, samples.size() / static_cast<std::size_t>(channels));
    writer.write(samples);
    return writer.ok();
}

WaveFileWriter::WaveFileWriter(const std::string& path, int rate, int channels, uint64_t frames)
    : file_(path, std::ios::binary) {
    // The data size is frames × 2 bytes × channels, fixed here before any sample is written.
    writeBytes(file_, pcmHeader(rate, channels, static_cast<uint32_t>(frames * 2 * static_cast<uint64_t>(channels))));
}

void WaveFileWriter::write(std::span<const int16_t> samples) {
    // buffer_ is cleared and refilled on each call, keeping its capacity from one block to the
    // next.
    buffer_.clear();
    for (int16_t v : samples) putLe16(buffer_, static_cast<uint16_t>(v));
    writeBytes(file_, buffer_);
}

}  // namespace reviv::test
