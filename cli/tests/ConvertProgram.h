#pragma once
// What the program tests share: a fixture that runs the built converter in a
// temporary folder, the MIDI file it wrote read back with the program's own
// reader, and the test melody.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/Melody.h"

namespace reviv::cli_test {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readText(const std::filesystem::path& path);
std::string quoted(const std::string& s);

class ConvertProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // `prefix` goes before the program: a time limit, asOtherUser().
    ProgramRun run(const std::string& args, const std::string& prefix = "") const;
    // A prefix that runs the program as the user "nobody" when the tests run
    // as root (else nothing): from then on the program runs from a copy in the
    // test's folder, with copies of the sanitizers' suppression files, so that
    // the other user needs no access to the build or the checkout.
    std::string asOtherUser();

    std::filesystem::path dir_;
    std::string program_ = REVIV_CONVERT_EXE;
};

struct NoteEvent {
    uint32_t tick;
    int note;
    bool on;
};

// A channel message other than a note, in file order with the notes.
struct ChannelEvent {
    uint32_t tick;
    int status;     // with its channel
    int value;      // a pitch bend's 14-bit value, a controller's number * 1000 + value
    size_t after;   // notes read before it
};

struct ReadBack {
    uint32_t format = 0, tracks = 0, division = 0;
    std::vector<NoteEvent> notes;
    std::vector<int> programs;
    std::vector<ChannelEvent> bends;     // pitch bends
    std::vector<ChannelEvent> controls;  // controller changes
};

ReadBack readMidi(const std::string& file);

// Four tones of 400 ms, 100 ms apart. One tick of the new document is 5 ms.
inline const std::vector<test::MelodyNote> kMelody = {{60, 200, 400}, {64, 700, 400}, {67, 1200, 400}, {72, 1700, 400}};
inline constexpr int kMelodyMs = 2400;

// The melody as a mono 16-bit WAV file.
void writeMelody(const std::string& file, int rate = 22050);

// The notes of `midi` are the melody's, each found within `lateTicks` of its
// start and of its end (the analysis needs some 50 ms, ten ticks).
void expectMelodyNotes(const ReadBack& midi, int lateTicks = 14);

}  // namespace reviv::cli_test
