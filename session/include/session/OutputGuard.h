#pragma once
// What a MIDI file that is saved (the converter's outputs, the live take,
// the window's Save) may replace. A MIDI file is written only where nothing
// is, where a MIDI file is replaced on purpose (--force, or the window's own
// confirmation), or into a FIFO or a device; never over an audio file, a
// settings file, one of the run's own inputs, or through a link to one.
#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace reviv {

enum class OutputState {
    Absent,       // nothing there: the file is made
    MidiFile,     // a complete MIDI file (or an empty file): replaced only on purpose
    BrokenMidi,   // a file that starts like a MIDI file and does not read as one
    Special,      // a FIFO or a device: written into, nothing is lost
    Refused,      // never written: see `reason`
};

struct OutputCheck {
    OutputState state = OutputState::Absent;
    std::string reason;  // for Refused: why, after the output's name
};

// A file of this run that must stay as it is, and what it is ("the input
// file", "the settings file").
struct KeptFile {
    std::string path;
    std::string what;
};

// The files of a run that must stay as they are, known by the file itself
// (device and inode), so that any path, link or hard link to one matches.
class KeptFiles {
public:
    KeptFiles() = default;
    explicit KeptFiles(const std::vector<KeptFile>& files);
    void add(const KeptFile& file);
    // What the file at `dev`/`ino` is, or null.
    const std::string* find(dev_t dev, ino_t ino) const;

private:
    std::map<std::pair<dev_t, ino_t>, std::string> files_;
};

// Looks at `output` as the save would see it (following a link), with the
// files of this run that must stay as they are.
OutputCheck checkOutput(const std::string& output, const KeptFiles& keep);

// The message for a refused output: "the output NAME REASON".
std::string refusalMessage(const std::string& output, const OutputCheck& check);

// Whether a file can be saved as `output` now: its folder takes a new file
// and has room for one. Empty when it can, else why not. For a FIFO or a
// device nothing is tried.
std::string cannotSave(const std::string& output);

// Why writing `output` failed, as far as the system tells: a missing folder,
// a folder, no permission, a full disk. Empty when nothing is found.
std::string saveFailureReason(const std::string& output);

}  // namespace reviv
