// Runs the installed-to-be program on files made in the test and reads what
// it wrote with the program's own MIDI reader.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ConvertProgram.h"
#include "playback/SmfReader.h"
#include "testsupport/Melody.h"
#include "testsupport/SmfBuilder.h"
#include "testsupport/FileBytes.h"
#include "testsupport/SmfParser.h"
#include "testsupport/SoundFiles.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

using namespace cli_test;
namespace fs = std::filesystem;
using test::MelodyNote;

TEST_F(ConvertProgram, MelodyBecomesItsNotesAtTheirTimes) {
    writeMelody(path("melody.wav"));
    const ProgramRun r = run("'" + path("melody.wav") + "' '" + path("melody.mid") + "'");
    ASSERT_EQ(r.status, 0) << r.err;

    const ReadBack midi = readMidi(path("melody.mid"));
    EXPECT_EQ(midi.format, 1u);
    EXPECT_EQ(midi.tracks, 2u);
    EXPECT_EQ(midi.division, 120u);
    EXPECT_EQ(midi.programs, std::vector<int>{0});
    expectMelodyNotes(midi);
}

// With --align-onsets every note-on lands within a few ms of its tone's
// start, for low and high notes alike (their filters rise at different
// speeds), where the plain conversion places it 30 ms or more late; the
// notes and their order stay, and the output is the same on every run.
TEST_F(ConvertProgram, AlignedOnsetsSitWhereTheTonesBegin) {
    const std::vector<MelodyNote> melody = {{43, 300, 500}, {55, 900, 400}, {67, 1400, 400},
                                            {76, 1900, 300}, {91, 2300, 300}, {91, 2700, 300}};
    ASSERT_TRUE(test::writeWave(path("m.wav"), test::renderMelody(melody, 3300, 11025, 12000), 11025));
    const ProgramRun plain = run("'" + path("m.wav") + "' '" + path("plain.mid") + "'");
    const ProgramRun aligned = run("--align-onsets '" + path("m.wav") + "' '" + path("aligned.mid") + "'");
    const ProgramRun again = run("--align-onsets '" + path("m.wav") + "' '" + path("again.mid") + "'");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(aligned.status, 0) << aligned.err;
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readText(path("aligned.mid")), readText(path("again.mid")));

    const auto onsets = [](const ReadBack& midi) {
        std::vector<NoteEvent> ons;
        for (const NoteEvent& e : midi.notes)
            if (e.on) ons.push_back(e);
        return ons;
    };
    const std::vector<NoteEvent> late = onsets(readMidi(path("plain.mid")));
    const ReadBack alignedMidi = readMidi(path("aligned.mid"));
    const std::vector<NoteEvent> ons = onsets(alignedMidi);
    ASSERT_EQ(ons.size(), melody.size());
    ASSERT_EQ(late.size(), melody.size());
    for (size_t k = 0; k < melody.size(); ++k) {
        SCOPED_TRACE("note " + std::to_string(k));
        EXPECT_EQ(ons[k].note, melody[k].midiNote);
        const int trueTick = melody[k].startMs / 5;  // 5 ms a tick
        EXPECT_GE(static_cast<int>(late[k].tick) - trueTick, 6);
        EXPECT_LE(std::abs(static_cast<int>(ons[k].tick) - trueTick), 3);
    }
    // The repeated note: its note-on follows the note-off of the one before.
    int sounding = 0;
    for (const NoteEvent& e : alignedMidi.notes) {
        if (e.note != 91) continue;
        sounding += e.on ? 1 : -1;
        EXPECT_GE(sounding, 0);
        EXPECT_LE(sounding, 1);
    }
}

// --low-latency decides sooner: the same notes, each note-on at least 15 ms
// before the plain conversion's and at most 25 ms (C4 and up), 45 ms (C3 and
// up) or 60 ms (below) after its tone began; with --align-onsets as well
// they sit where the tones begin, as without it.
TEST_F(ConvertProgram, LowLatencyNotesComeSoonerAndAlignAsWell) {
    const std::vector<MelodyNote> melody = {{43, 300, 500}, {55, 900, 400}, {67, 1400, 400},
                                            {76, 1900, 300}, {60, 2300, 300}, {72, 2700, 300}};
    ASSERT_TRUE(test::writeWave(path("m.wav"), test::renderMelody(melody, 3300, 11025, 12000), 11025));
    const auto convert = [&](const std::string& options, const std::string& name) {
        const ProgramRun r = run(options + " '" + path("m.wav") + "' '" + path(name) + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<NoteEvent> ons;
        for (const NoteEvent& e : readMidi(path(name)).notes)
            if (e.on) ons.push_back(e);
        return ons;
    };
    const std::vector<NoteEvent> plain = convert("", "plain.mid");
    const std::vector<NoteEvent> quick = convert("--low-latency", "quick.mid");
    const std::vector<NoteEvent> aligned = convert("--low-latency --align-onsets", "aligned.mid");
    ASSERT_EQ(plain.size(), melody.size());
    ASSERT_EQ(quick.size(), melody.size());
    ASSERT_EQ(aligned.size(), melody.size());
    for (size_t k = 0; k < melody.size(); ++k) {
        SCOPED_TRACE("note " + std::to_string(k));
        const int trueTick = melody[k].startMs / 5;  // 5 ms a tick
        EXPECT_EQ(quick[k].note, melody[k].midiNote);
        EXPECT_EQ(aligned[k].note, melody[k].midiNote);
        EXPECT_LE(static_cast<int>(quick[k].tick) + 3, static_cast<int>(plain[k].tick));
        const int note = melody[k].midiNote;
        EXPECT_LE(static_cast<int>(quick[k].tick) - trueTick, note >= 60 ? 5 : note >= 48 ? 9 : 12);
        EXPECT_LE(std::abs(static_cast<int>(aligned[k].tick) - trueTick), 3);
    }
}

// Every shipped preset is found beside the program in the build tree and
// converts the test melody into its four notes.
TEST_F(ConvertProgram, ShippedPresetsConvert) {
    writeMelody(path("melody.wav"));
    for (const char* preset : {"auto", "voice", "whistle", "winds", "bowed", "plucked", "piano", "synth"}) {
        SCOPED_TRACE(preset);
        const ProgramRun r =
            run(std::string("--force --align-onsets --preset ") + preset + " '" + path("melody.wav") + "' '" + path("p.mid") + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<int> ons;
        for (const NoteEvent& e : readMidi(path("p.mid")).notes)
            if (e.on) ons.push_back(e.note);
        EXPECT_EQ(ons, (std::vector<int>{60, 64, 67, 72}));
    }
}

// --tempo, --key, --scale and --quantize reach the file; the automatic
// analysis writes the tempo and key it finds, the other analyses only what is asked.
TEST_F(ConvertProgram, TempoKeyAndGridReachTheFile) {
    writeMelody(path("melody.wav"));
    const auto convert = [&](const std::string& options, const std::string& name) {
        const ProgramRun r = run("--force " + options + " '" + path("melody.wav") + "' '" + path(name) + "'");
        EXPECT_EQ(r.status, 0) << options << ": " << r.err;
        return test::parseSmf(test::readFile(path(name)));
    };
    struct Conductor {
        std::vector<uint32_t> tempi;
        std::vector<std::vector<uint8_t>> keys;
        uint32_t firstBar = 0;
        std::vector<uint32_t> onsets;
        std::vector<int> notes;
    };
    const auto conductor = [](const test::ParsedFile& f) {
        Conductor c;
        for (const auto& track : f.tracks) {
            for (const auto& e : track) {
                if (e.status == 0xFF && e.data1 == 0x51)
                    c.tempi.push_back((e.params[0] << 16) | (e.params[1] << 8) | e.params[2]);
                if (e.status == 0xFF && e.data1 == 0x59) c.keys.push_back(e.params);
                if (e.status == 0xFF && e.data1 == 0x58 && e.params[0] == 4 && e.params[1] == 2) c.firstBar = e.tick;
                if ((e.status & 0xF0) == 0x90 && e.data2 != 0) {
                    c.onsets.push_back(e.tick);
                    c.notes.push_back(e.data1);
                }
            }
        }
        return c;
    };
    const Conductor plain = conductor(convert("", "plain.mid"));
    EXPECT_EQ(plain.tempi, (std::vector<uint32_t>{600000}));
    EXPECT_EQ(plain.keys, (std::vector<std::vector<uint8_t>>{{0, 0}}));

    const Conductor automatic = conductor(convert("--preset auto --align-onsets", "auto.mid"));
    EXPECT_NE(automatic.tempi.back(), 600000u);
    ASSERT_EQ(automatic.keys.size(), 1u);
    EXPECT_EQ(automatic.notes, (std::vector<int>{60, 64, 67, 72}));

    const test::ParsedFile told = convert("--tempo 120 --key Bb --scale D --quantize 1/8", "told.mid");
    ASSERT_EQ(told.division % 2, 0);
    const Conductor grid = conductor(told);
    EXPECT_EQ(grid.tempi.back(), 500000u);
    EXPECT_EQ(grid.keys, (std::vector<std::vector<uint8_t>>{{0xFE, 0}}));
    EXPECT_EQ(grid.notes, (std::vector<int>{59, 64, 67, 71}));  // C is not in D major: down to B
    for (const uint32_t onset : grid.onsets)
        EXPECT_EQ((static_cast<int64_t>(onset) - grid.firstBar) % (told.division / 2), 0) << onset;

    // At no strength the grid moves nothing.
    convert("--tempo 120 --quantize 1/8 --quantize-strength 0", "none.mid");
    convert("--tempo 120", "tempo.mid");
    EXPECT_EQ(test::readFile(path("none.mid")), test::readFile(path("tempo.mid")));
}

// The automatic analysis measures the file first: the same melody gives the
// same notes recorded anywhere from -40 to -1 dBFS, through the WAV reader and
// through the decoder alike, where the default settings hear nothing at the
// low end. Noise alone and silence still give nothing (exit status 3).
TEST_F(ConvertProgram, AutoPresetHearsTheMelodyAtEveryLevel) {
    const auto scaled = [](double db) { return 32767.0 * std::pow(10.0, db / 20.0); };
    const auto ons = [](const std::string& file) {
        std::vector<int> notes;
        for (const NoteEvent& e : readMidi(file).notes)
            if (e.on) notes.push_back(e.note);
        return notes;
    };
    const std::vector<int> expected{60, 64, 67, 72};
    for (double db : {-40.0, -30.0, -20.0, -10.0, -1.0}) {
        SCOPED_TRACE(std::to_string(db) + " dBFS");
        const std::vector<int16_t> samples = test::renderMelody(kMelody, kMelodyMs, 22050, scaled(db));
        ASSERT_TRUE(test::writeWave(path("m.wav"), samples, 22050));
        const ProgramRun r = run("--force --preset auto --align-onsets '" + path("m.wav") + "' '" + path("m.mid") + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ons(path("m.mid")), expected);

        std::vector<float> floats(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) floats[i] = static_cast<float>(samples[i]) / 32768.0f;
        ASSERT_TRUE(test::writeSoundFile(path("m.flac"), test::SoundFormat::Flac, 22050, 1, floats));
        const ProgramRun decoded = run("--force --preset auto '" + path("m.flac") + "' '" + path("f.mid") + "'");
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(ons(path("f.mid")), expected);
    }
    ASSERT_TRUE(test::writeWave(path("quiet.wav"), test::renderMelody(kMelody, kMelodyMs, 22050, scaled(-40)), 22050));
    EXPECT_EQ(run("'" + path("quiet.wav") + "' '" + path("q.mid") + "'").status, 3);

    std::mt19937 random(5);
    for (double db : {-40.0, -20.0, -1.0}) {
        std::normal_distribution<double> noise(0.0, scaled(db) / 4);
        std::vector<int16_t> hiss(22050 * 3);
        for (int16_t& v : hiss) v = static_cast<int16_t>(std::clamp(noise(random), -32767.0, 32767.0));
        ASSERT_TRUE(test::writeWave(path("noise.wav"), hiss, 22050));
        EXPECT_EQ(run("--preset auto '" + path("noise.wav") + "' '" + path("n.mid") + "'").status, 3) << db;
    }
    ASSERT_TRUE(test::writeWave(path("silence.wav"), std::vector<int16_t>(22050 * 3, 0), 22050));
    EXPECT_EQ(run("--preset auto '" + path("silence.wav") + "' '" + path("s.mid") + "'").status, 3);
}

TEST_F(ConvertProgram, SettingsFileShapesTheRecording) {
    writeMelody(path("melody.wav"), 44100);
    std::ofstream(path("up.stx")) << "[Default]\nTranspose=12\nMIDI Instrument=5\nFloating Volume=0\nVolume=77\n";
    const ProgramRun r = run("--settings '" + path("up.stx") + "' '" + path("melody.wav") + "' '" + path("melody.rmi") + "'");
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string bytes = readText(path("melody.rmi"));
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "RMIDdata");
    const ReadBack midi = readMidi(path("melody.rmi"));
    EXPECT_EQ(midi.programs, std::vector<int>{5});
    std::vector<int> ons;
    for (const NoteEvent& e : midi.notes)
        if (e.on) ons.push_back(e.note);
    EXPECT_EQ(ons, (std::vector<int>{72, 76, 79, 84}));
}

// Two runs on the same input write the same bytes, also while Auto Tune
// moves the tuning during the conversion.
TEST_F(ConvertProgram, SameInputGivesTheSameBytes) {
    struct Case {
        const char* name;
        double detuneCents;
        const char* settings;
    };
    const Case cases[] = {
        {"fallback settings", 0, ""},
        {"auto tune on a detuned melody", 35, "[Default]\nAuto Tune=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::writeWave(path("melody.wav"), test::renderMelody(kMelody, kMelodyMs, 22050, 12000, c.detuneCents),
                                    22050));
        std::ofstream(path("run.stx")) << c.settings;
        const std::string args = "--force --settings '" + path("run.stx") + "' '" + path("melody.wav") + "' ";
        ASSERT_EQ(run(args + "'" + path("a.mid") + "'").status, 0);
        ASSERT_EQ(run(args + "'" + path("b.mid") + "'").status, 0);
        const std::string first = readText(path("a.mid"));
        EXPECT_GT(first.size(), 100u);
        EXPECT_EQ(first, readText(path("b.mid")));
    }
}

// The converter's files stay byte for byte what this program has always
// written for the same signal and settings. The references were written by an
// earlier build; REVIV_UPDATE_GOLDEN=1 rewrites them after a deliberate change.
TEST_F(ConvertProgram, FilesMatchTheirReferenceBytes) {
    struct Case {
        const char* name;
        int rate;
        double detuneCents;
        const char* settings;
        const char* extension;
    };
    const Case cases[] = {
        {"melody-22050-fallback", 22050, 0, "", ".mid"},
        {"melody-44100-fixed-volume", 44100, 0,
         "[Default]\nTranspose=-5\nMIDI Channel=3\nMIDI Instrument=40\nFloating Volume=0\nVolume=90\n", ".rmi"},
        {"melody-11025-auto-tune", 11025, 35, "[Default]\nAuto Tune=1\nIsSingleVoice=1\n", ".mid"},
    };
    const bool update = std::getenv("REVIV_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::writeWave(path("in.wav"), test::renderMelody(kMelody, kMelodyMs, c.rate, 12000, c.detuneCents),
                                    c.rate));
        std::ofstream(path("run.stx")) << c.settings;
        const std::string out = path(std::string("out") + c.extension);
        ASSERT_EQ(run("--force --settings '" + path("run.stx") + "' '" + path("in.wav") + "' '" + out + "'").status, 0);
        const fs::path golden = fs::path(REVIV_GOLDEN_DIR) / (std::string(c.name) + c.extension);
        if (update) fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
        const std::string expected = readText(golden);
        ASSERT_FALSE(expected.empty()) << golden;
        EXPECT_EQ(readText(out), expected);
    }
}

// The amplitude scale reaches the engine: at a height of one pixel the gate
// is 0 pixels high, and faint noise the default height gates out becomes notes.
TEST_F(ConvertProgram, SpectrumHeightScalesTheGate) {
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 40);
    std::vector<int16_t> samples(22050);
    for (int16_t& s : samples) s = static_cast<int16_t>(std::lround(noise(rng)));
    ASSERT_TRUE(test::writeWave(path("noise.wav"), samples, 11025));
    const std::string files = "'" + path("noise.wav") + "' '" + path("noise.mid") + "'";
    EXPECT_EQ(run(files).status, 3);
    EXPECT_FALSE(fs::exists(path("noise.mid")));
    EXPECT_EQ(run("--spectrum-height 1 " + files).status, 0);
    EXPECT_TRUE(fs::exists(path("noise.mid")));
}

TEST_F(ConvertProgram, ExitStatusTellsWhatHappened) {
    ASSERT_TRUE(test::writeWave(path("silence.wav"), std::vector<int16_t>(11025, 0), 11025));
    std::ofstream(path("bad.wav"), std::ios::binary) << std::string("RIFF\x04\0\0\0RMID", 12);
    struct Case {
        const char* name;
        std::string args;
        int status;
        const char* message;
        const char* output;  // must not exist afterwards
    };
    const std::string silence = "'" + path("silence.wav") + "' '" + path("silence.mid") + "'";
    const Case cases[] = {
        {"silence", silence, 3, "No data for saving.", "silence.mid"},
        {"bad format", "'" + path("bad.wav") + "' '" + path("bad.mid") + "'", 1,
         "Bad wave file format. Supported formats: PCM, Mono|Stereo, 8|16-bit, 11025|22050|44100 Hz.", "bad.mid"},
        {"missing input", "'" + path("none.wav") + "' '" + path("none.mid") + "'", 1, "Read wave file failed.",
         "none.mid"},
        {"no arguments", "", 2, "Usage:", nullptr},
        {"one argument", "'" + path("silence.wav") + "'", 2,
         "expected an input audio file and an output MIDI file\nTry 'revivaruvivodi-convert --help' for more.\n",
         nullptr},
        {"bad option", "--loud " + silence, 2, "unknown option --loud", "silence.mid"},
        {"bad height", "--spectrum-height 0 " + silence, 2, "--spectrum-height", "silence.mid"},
        {"missing settings", "--settings '" + path("none.stx") + "' " + silence, 2, "none.stx", "silence.mid"},
        {"unknown preset", "--preset tuba " + silence, 2, "no preset named tuba", "silence.mid"},
        {"preset and settings", "--preset voice --settings '" + path("none.stx") + "' " + silence, 2, "--preset",
         "silence.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.output) {
            EXPECT_FALSE(fs::exists(path(c.output)));
        }
    }
}

// A read error after notes were found writes nothing: a file of part of the
// notes would pass for the whole, and a shard run later would keep it.
TEST_F(ConvertProgram, ReadErrorWritesNothing) {
    // The "data" chunk claims more bytes than the file holds.
    writeMelody(path("cut.wav"), 11025);
    {
        std::fstream f(path("cut.wav"), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(40);
        const char huge[4] = {'\0', '\0', '\0', '\x10'};
        f.write(huge, 4);
    }
    for (const std::string preset : {"", "--preset auto "}) {
        SCOPED_TRACE(preset);
        const ProgramRun r = run(preset + "'" + path("cut.wav") + "' '" + path("cut.mid") + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Read wave file failed.\n" + path("cut.wav") + ": the file ends before its sample data does"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("Nothing was written."), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("cut.mid")));
    }
}

TEST_F(ConvertProgram, HelpAndVersion) {
    const ProgramRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: revivaruvivodi-convert"), std::string::npos);
    const ProgramRun version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("revivaruvivodi-convert ") + REVIV_VERSION + "\n");
}

TEST_F(ConvertProgram, InspectPrintsHeaderTempoLengthAndRecords) {
    // Format 0, division 96: a program change and one note (its end in
    // running status), a tempo change at tick 96 and the end at tick 192.
    const test::Bytes file = test::smfFile(0, 96, {test::TrackBuilder()
                                                       .tempo(0, 500000)
                                                       .event(0, {0xC0, 0x05})
                                                       .event(0, {0x90, 0x3C, 0x40})
                                                       .event(0x60, {0x3C, 0x00})  // tick 96
                                                       .tempo(0, 1000000)
                                                       .end(0x60)});               // tick 192
    std::ofstream(path("small.mid"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    const ProgramRun r = run("inspect '" + path("small.mid") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "format: 0\n"
              "tracks: 1\n"
              "division: 96\n"
              "tempo map:\n"
              "  tick 0, 0 ms: 500000 us per quarter note\n"
              "  tick 96, 500 ms: 1000000 us per quarter note\n"
              "length: 192 ticks, 1500 ms\n"
              "events (delta, type, bytes):\n"
              "         0  tempo  500000\n"
              "         0  short  C0 05\n"
              "         0  short  90 3C 40\n"
              "        96  short  90 3C 00\n"
              "         0  tempo  1000000\n");

    std::ofstream(path("text.mid")) << "not a MIDI file";
    const ProgramRun bad = run("inspect '" + path("text.mid") + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("Open of MIDI file failed: " + path("text.mid")), std::string::npos) << bad.err;
}

// Only regular files are converted. Anything else, a FIFO without a writer
// included, fails at once; the message names the file and the cause on the
// line after the program's own text.
TEST_F(ConvertProgram, ReadFailuresNameTheFileAndTheCause) {
    ASSERT_EQ(::mkfifo(path("pipe.wav").c_str(), 0600), 0);
    fs::create_directory(path("folder.wav"));
    writeMelody(path("locked.wav"));
    ASSERT_EQ(::chmod(path("locked.wav").c_str(), 0), 0);
    // Permissions bind an ordinary user only.
    const std::string asUser = asOtherUser();
    struct Case {
        std::string input;
        std::string cause;
        std::string prefix;
    };
    for (const Case& c : {Case{path("pipe.wav"), "not a regular file", ""},
                          Case{path("folder.wav"), "Is a directory", ""},
                          Case{path("none.wav"), "No such file or directory", ""},
                          Case{path("locked.wav"), "Permission denied", asUser}}) {
        SCOPED_TRACE(c.input);
        const ProgramRun r = run(quoted(c.input) + " " + quoted(path("out.mid")), "timeout 30 " + c.prefix);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Read wave file failed.\n" + c.input + ": " + c.cause + "\n"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(path("out.mid")));
    }
}

// The output may not be the input, however it is spelled: the MIDI file
// would replace the audio.
TEST_F(ConvertProgram, RefusesToWriteOverItsInput) {
    writeMelody(path("song.wav"));
    const std::string before = readText(path("song.wav"));
    fs::create_directory(path("sub"));
    fs::create_symlink(path("song.wav"), path("song.mid"));
    for (const std::string& output : {path("song.wav"), path("sub/../song.wav"), path("song.mid")}) {
        SCOPED_TRACE(output);
        const ProgramRun r = run(quoted(path("song.wav")) + " " + quoted(output));
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("is the input file"), std::string::npos) << r.err;
        EXPECT_EQ(readText(path("song.wav")), before);
    }
}

// Past a file-size limit the save fails with its message, instead of the
// signal ending the program, and leaves no temporary file.
TEST_F(ConvertProgram, AFileSizeLimitFailsTheSaveWithItsMessage) {
#if defined(__SANITIZE_THREAD__)
    // Its runtime writes a file while the program starts, which the limit forbids.
    GTEST_SKIP() << "the thread sanitizer's runtime cannot start under a file-size limit of 0";
#endif
    writeMelody(path("song.wav"));
    // Standard error goes through a pipe, which the limit does not bind.
    const std::string command = "(ulimit -f 0; '" + std::string(REVIV_CONVERT_EXE) + "' " + quoted(path("song.wav")) +
                                " " + quoted(path("song.mid")) + " 2>&1; echo \"status $?\") | cat >" +
                                quoted(path("log"));
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string log = readText(path("log"));
    EXPECT_NE(log.find("Attempt to save record failed.\nstatus 1\n"), std::string::npos) << log;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"log", "song.wav"}));
}

// The longest name a folder takes is a valid output: the save's temporary
// name must not be longer. A WAV whose "data" size is 0xFFFFFFFF, as
// streaming recorders write it, is read to the end of the file.
TEST_F(ConvertProgram, LongOutputNamesAndStreamedWaves) {
    writeMelody(path("streamed.wav"), 11025);
    {
        std::fstream f(path("streamed.wav"), std::ios::binary | std::ios::in | std::ios::out);
        const char unknown[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
        f.seekp(4);
        f.write(unknown, 4);
        f.seekp(40);
        f.write(unknown, 4);
    }
    const std::string name = std::string(246, 'n') + ".mid";
    ASSERT_EQ(name.size(), 250u);
    const ProgramRun r = run(quoted(path("streamed.wav")) + " " + quoted(path(name)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("failed"), std::string::npos) << r.err;
    const ReadBack midi = readMidi(path(name));
    size_t ons = 0;
    for (const NoteEvent& e : midi.notes) ons += e.on;
    EXPECT_EQ(ons, kMelody.size());
}

// The last tick a document can hold, 2^32 - 1, is listed like any other.
TEST_F(ConvertProgram, InspectListsAnEventAtTheLastTick) {
    const unsigned char track[] = {0x00, 0x90, 0x3C, 0x40,
                                   0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00,  // delta 0xFFFFFFFF
                                   0x00, 0xFF, 0x2F, 0x00};
    std::string file = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21);
    file.push_back(static_cast<char>(sizeof track));
    file.append(reinterpret_cast<const char*>(track), sizeof track);
    std::ofstream(path("last.mid"), std::ios::binary) << file;

    const ProgramRun r = run("inspect " + quoted(path("last.mid")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("length: 4294967295 ticks"), std::string::npos) << r.out;
    const std::string events = r.out.substr(r.out.find("events"));
    EXPECT_NE(events.find("         0  short  90 3C 40\n4294967295  short  90 3C 00\n"), std::string::npos) << events;
}

}  // namespace
}  // namespace reviv
