#pragma once
// The command line of revivaruvivodi-convert.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "music/Arrangement.h"

namespace reviv::cli {

enum class Command { Convert, Batch, Inspect, Live, LiveList, Help, Version };

// --shard K/N: the part of a batch one of N machines converts, the inputs
// whose position in the batch is K modulo N.
struct Shard {
    int index = 0;  // K, 0..count-1
    int count = 1;  // N
};

struct Options {
    Command command = Command::Help;
    std::string settingsPath;              // empty: the fallback settings
    std::string preset;                    // a shipped settings file by name (instead of settingsPath)
    bool alignOnsets = false;              // note-ons at the estimated start of the sound
    bool lowLatency = false;               // the low-latency decision ("Low Latency")
    bool pitchBend = false;                // the sung pitch as pitch bend ("Pitch Bend")
    std::optional<int> spectrumHeight;     // overrides the window's height
    // --tempo, --key, --scale, --quantize, --quantize-strength: what the saved
    // file says beyond the notes' times (nothing by default; the automatic
    // analysis adds the estimated tempo and key).
    music::Arrangement arrangement;
    std::string input;                     // WAV file, or the MIDI file to inspect
    std::string output;                    // MIDI file to write
    // Batch: many files into one folder, a MIDI file per input.
    std::vector<std::string> inputs;       // audio files named on the command line
    std::vector<std::string> folders;      // -r: folders searched for audio files
    std::string outDir;                    // --out-dir: where the MIDI files go
    bool force = false;                    // --force: replace existing MIDI outputs
    int jobs = 0;                          // --jobs: conversions at once; 0: one per core
    std::optional<Shard> shard;            // --shard: only this part of the batch
    // live: the session on the real devices until interrupted.
    std::string liveInput;                 // --input: a Wave In entry (default: the Wave Mapper)
    std::string liveMidiOut;               // --midi-out: a MIDI Out entry (default: the MIDI Mapper)
    std::string recordPath;                // --record: the take is saved here at the end
};

struct ParseResult {
    std::optional<Options> options;  // none: a usage error
    std::string error;               // what was wrong
};

ParseResult parseCommandLine(std::span<const char* const> args);  // args without the program name

// A conversion whose output is the input file or the settings file (by any
// path, link or hard link), or any other file that is not a MIDI file, would
// overwrite it: the usage error, or nothing.
std::optional<std::string> outputConflict(const Options& options);

const char* usageText();

inline constexpr int MinSpectrumHeight = 1;
// The amplitude scale is the spectrum display's height in pixels: no display
// is taller than this.
inline constexpr int MaxSpectrumHeight = 16384;
inline constexpr int MaxJobs = 256;
inline constexpr int MaxShards = 1000000;
inline constexpr double MinTempoOption = 20;
inline constexpr double MaxTempoOption = 400;

}  // namespace reviv::cli
