// Writes the seed corpora of the fuzzers from the project's own test builders:
// reviv_fuzz_seeds FOLDER writes FOLDER/<target>/<name> for every target.
// The files in fuzz/corpus/ are its output; run it again after changing it.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SmfTestFiles.h"
#include "WaveTestFiles.h"
#include "settings/ParameterFiles.h"
#include "settings/SettingsIo.h"

namespace {

using reviv::test::Bytes;
namespace fs = std::filesystem;

// Creates the target folder before its first seed is written, and an existing seed of the same
// name is replaced because the stream truncates.
void put(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The stream is binary, so text seeds go out byte for byte, with their CR LF line endings kept.
void put(const fs::path& folder, const std::string& name, const std::string& text) {
    put(folder, name, Bytes(text.begin(), text.end()));
}

// Each pair is a seed name and the bytes of a MIDI document from the test builders; every name is
// written under both smf_reader and smf_append.
std::vector<std::pair<std::string, Bytes>> midiDocuments() {
    using namespace reviv::test;
    const Bytes sysex = concat({event(3, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}), event(1, {0xF7, 0x02, 1, 2})});
    // Some events leave out their status byte, as in event(96, {60, 0}), so the reader's running
    // status is exercised alongside tempo, text and sysex events.
    return {
        {"format0", smfFile(0, 96, {concat({event(0, {0x90, 60, 100}), event(96, {60, 0}), endOfTrack()})})},
        {"format1-tempo-text-sysex",
         smfFile(1, 480,
                 {concat({tempoEvent(0, 500000), event(0, {0xFF, 0x03, 0x03, 'a', 'b', 'c'}),
                          tempoEvent(480, 250000), endOfTrack(960)}),
                  concat({event(0, {0xC0, 5}), event(0, {0xB0, 7, 100}), event(10, {0x90, 60, 1}),
                          event(10, {62, 1}), event(100, {0xE0, 0, 64}), event(0, {0xD0, 9}), endOfTrack()}),
                  concat({sysex, endOfTrack(50)})})},
        {"frames", smfFile(2, 0xE728, {concat({event(0x81, {0xD0, 3}), endOfTrack()}), endOfTrack(4)})},
        {"late-tempo", smfFile(1, 96, {concat({tempoEvent(480, 400000), tempoEvent(0x0FFFFFFF, 600000), endOfTrack()})})},
        {"long-header", concat({headerChunk(0, 1, 96, 8), Bytes{0, 0}, chunk("MTrk", endOfTrack(7))})},
    };
}

void midiSeeds(const fs::path& root) {
    const auto documents = midiDocuments();
    for (const auto& [name, bytes] : documents) put(root / "smf_reader", name, bytes);
    // Two bytes of document length, the document, then the track's bytes.
    using namespace reviv::test;
    const Bytes track = concat({event(0, {0x90, 64, 90}), event(48, {64, 0}), endOfTrack()});
    for (const auto& [name, document] : documents) {
        // The two length bytes are big-endian, as exerciseAppendTrack reads its split from
        // bytes[0] and bytes[1]; a 300-byte document gives 0x01, 0x2C, and whatever follows the
        // document is taken as the track.
        Bytes input{static_cast<uint8_t>(document.size() >> 8), static_cast<uint8_t>(document.size())};
        input.insert(input.end(), document.begin(), document.end());
        input.insert(input.end(), track.begin(), track.end());
        put(root / "smf_append", name, input);
    }
}

// Produces interleaved PCM of a sine with peak 20000, advancing 0.2 radians per frame; every
// channel of a frame gets the same value.
Bytes tone(size_t samples, int bits, int channels) {
    Bytes data;
    for (size_t i = 0; i < samples; ++i) {
        const double v = std::sin(static_cast<double>(i) * 0.2) * 20000;
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // 8-bit PCM is unsigned around 128, so the value is scaled down by 256 and offset:
                // a peak of 20000 gives 128 + 78.1, stored as 206.
                data.push_back(static_cast<uint8_t>(128 + v / 256));
            } else {
                const auto s = static_cast<int16_t>(v);
                // 16-bit samples go low byte first; the shift works on the unsigned pattern, so -1
                // gives 0xFF, 0xFF.
                data.push_back(static_cast<uint8_t>(s));
                data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
            }
        }
    }
    return data;
}

void waveSeeds(const fs::path& root) {
    using namespace reviv::test;
    const fs::path folder = root / "wave_reader";
    // Besides plain mono and stereo PCM, the seeds give a 16-bit file with an odd five-byte data
    // chunk, a LIST chunk after the fmt chunk, 0xFFFFFFFF passed as both the data and RIFF sizes,
    // and data placed before fmt.
    put(folder, "mono8-11025", waveFile(pcmFormat(1, 11025, 8), tone(600, 8, 1)));
    put(folder, "stereo16-44100", waveFile(pcmFormat(2, 44100, 16), tone(300, 16, 2)));
    put(folder, "mono16-22050-odd", waveFile(pcmFormat(1, 22050, 16), Bytes{1, 2, 3, 4, 5}));
    put(folder, "fmt-extension-list",
        riffWave({fmtChunk(pcmFormat(1, 11025, 16), 2), chunk("LIST", Bytes{'I', 'N', 'F', 'O', 1}),
                  chunk("data", tone(100, 16, 1))}));
    put(folder, "streamed-size",
        riffWave({fmtChunk(pcmFormat(1, 11025, 16)), chunk("data", tone(100, 16, 1), 0xFFFFFFFF)}, 0xFFFFFFFF));
    put(folder, "data-before-fmt", riffWave({chunk("data", tone(10, 8, 1)), fmtChunk(pcmFormat(1, 11025, 8))}));
}

// The saved profile comes from the same write functions the profile fuzzer round-trips; the
// hand-written one mixes CR LF endings, padded keys and values, trailing text after a number, and
// sections whose names differ only in case.
void settingsSeeds(const fs::path& root) {
    reviv::IniDocument profile;
    reviv::WindowSettings window;
    window.waveInDevice = "Monitor of Built-in Audio";
    reviv::writeWindowSettings(profile, window);
    reviv::SettingsModel model;
    model.transpose = -12;
    model.harmonicScale = {1000, 0, 300, 20};
    reviv::writeSettings(profile, model);
    profile.set("Working Directory", "Samples", "/home/user/Samples");
    put(root / "profile", "saved", profile.text());
    put(root / "profile", "hand-written",
        std::string("\xEF\xBB\xBF; comment\r\n[default]\r\n  volume = 90 \r\nTranspose=+5x\r\n[Other]\r\nGate=3\r\n"
                    "[Default]\r\nGate=12"));

    reviv::EqualizerValues equalizer{};
    // Entry i holds i * 23, so entry 3 is 69; in the flags, indices 0, 3, 6 and so on get 1 and
    // the rest 0.
    for (size_t i = 0; i < equalizer.size(); ++i) equalizer[i] = static_cast<int32_t>(i * 23);
    reviv::FilterFlags flags{};
    for (size_t i = 0; i < flags.size(); ++i) flags[i] = static_cast<int32_t>(i % 3 == 0);
    put(root / "parameter_files", "equalizer", reviv::formatEqualizerText(equalizer));
    put(root / "parameter_files", "harmonic-model", reviv::formatHarmonicModelText({900, 860, 500, 200}));
    put(root / "parameter_files", "filter", reviv::formatFilterText(flags));
    // Lines a reader must reject or bound: a negative value, one above 2000, an empty line,
    // letters, trailing text, and 4294967295, which lies beyond int32_t.
    put(root / "parameter_files", "mixed", std::string("  -5\r\n2001\n\nabc\r\n+7 x\n4294967295\n"));
}

}  // namespace

int main(int argc, char** argv) {
    // Anything but exactly one folder argument prints the usage and exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: reviv_fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path root(argv[1]);
    midiSeeds(root);
    waveSeeds(root);
    settingsSeeds(root);
    return 0;
}
