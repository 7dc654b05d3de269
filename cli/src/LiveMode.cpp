/*
 * Runs the live command and its device listing. runLive checks the record path, blocks the ending
 * signals and opens the session with the chosen input and MIDI output. It then loops every 20 ms:
 * it prints the notes sent since the last look, runs posted tasks and takes reports, until a
 * signal ends the loop and the take is saved. LiveDevices wraps the MIDI output in SentNotes, and
 * NotePrinter turns what that layer captured into on/off lines timed from the start of listening.
 */
#include "cli/LiveMode.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "cli/Converter.h"
#include "cli/LiveHost.h"
#include "session/OutputGuard.h"
#include "session/PrintableText.h"
#include "cli/SentNotes.h"
#include "session/Session.h"
#include "session/SystemDevices.h"
#include "settings/Profile.h"

namespace reviv::cli {

namespace {

// The devices of the program, with the notes sent on them kept for printing.
struct LiveDevices {
    // Declared before system, so it is initialised first and is not overwritten by a factory run
    // while system is built; it points at the layer that system owns.
    SentNotes* notes = nullptr;
    // The factory wraps the ports in SentNotes, keeping a plain pointer while ownership passes to
    // system.
    SystemDevices system{[this](MidiOutSystem& ports) {
        auto layer = std::make_unique<SentNotes>(ports);
        notes = layer.get();
        return std::unique_ptr<MidiOutSystem>(std::move(layer));
    }};
    SessionDevices session() const { return system.devices(); }
};

// The octave is key / 12 - 1: key 60 gives names[0] and octave 4, so "C4"; key 61 gives "C#4".
std::string noteName(int key) {
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names[key % 12] + std::to_string(key / 12 - 1);
}

// Prints the notes as they were sent: each note-on, and the note-off that
// ends it (the silencing of every key at the end shows only where a note sounded).
class NotePrinter {
public:
    NotePrinter(std::FILE* out, std::chrono::steady_clock::time_point start) : out_(out), start_(start) {}

    // The word packs the status in the low byte, the key in the next byte and the velocity in the
    // third: 0x643C90 is a note-on on channel index 0, key 60, velocity 100.
    void print(const SentNote& note) {
        const int status = static_cast<int>(note.word & 0xFF);
        const int channel = status & 0x0F;
        const int key = static_cast<int>(note.word >> 8 & 0x7F);
        const int velocity = static_cast<int>(note.word >> 16 & 0x7F);
        // A note-on with velocity 0 counts as an off, as does any other status.
        const bool on = (status & 0xF0) == 0x90 && velocity > 0;
        bool& sounding = sounding_[static_cast<size_t>(channel)][static_cast<size_t>(key)];
        // An off for a key that is not sounding is dropped, so silencing every key prints only the
        // keys that sounded.
        if (!on && !sounding) return;
        sounding = on;
        const double seconds = std::chrono::duration<double>(note.when - start_).count();
        std::fprintf(out_, "%9.3f  %-3s  %-4s %3d  velocity %3d  channel %2d\n", seconds, on ? "on" : "off",
                     noteName(key).c_str(), key, on ? velocity : 0, channel + 1);
    }
    // Prints everything queued, then flushes once.
    void drain(SentNotes& notes) {
        SentNote note;
        while (notes.take(note)) print(note);
        std::fflush(out_);
    }

private:
    std::FILE* out_;
    std::chrono::steady_clock::time_point start_;
    // Channel is masked to 0..15 and key to 0..127, so indices stay in range; every key starts
    // silent.
    bool sounding_[16][128] = {};
};

// The position of entry `name` in `list`, or -1.
int indexOf(const DeviceList& list, const std::string& name) {
    // The first exact match wins.
    for (size_t i = 0; i < list.names.size(); ++i)
        if (list.names[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Prints one tab-separated line per input and MIDI output name; returns 0 on success, or
// ExitFailed when the session cannot start.
int listLiveEntries(std::FILE* out, std::FILE* err) {
    // No settings: an empty path reads as an empty file, and the live mode
    // never writes its profile.
    Profile none(std::string{});
    LiveDevices devices;
    LiveHost host(err);
    Session session(devices.session(), none, host);
    if (!session.start()) return ExitFailed;
    // Nothing is opened; startDevices is called only so that the lists get filled.
    Session::DeviceStart nothingOpened;
    nothingOpened.capture = false;
    nothingOpened.midiOutput = false;
    session.setDeviceStart(nothingOpened);
    session.startDevices();
    const SessionState state = session.state();
    for (const std::string& name : state.waveIn.names) std::fprintf(out, "input\t%s\n", name.c_str());
    for (const std::string& name : state.midiOut.names) std::fprintf(out, "midi-out\t%s\n", name.c_str());
    session.shutDown();
    return 0;
}

int runLive(const Options& given, std::FILE* out, std::FILE* err) {
    Options options = given;
    if (!resolveSettings(options, err)) return ExitUsage;
    // The take is saved at the end: where it cannot be, nobody should sing
    // it first.
    if (!options.recordPath.empty()) {
        const std::string name = printable(options.recordPath);
        // Only the settings file is guarded from being overwritten here, since live mode has no
        // input file.
        const OutputCheck check = checkOutput(options.recordPath, KeptFiles({{options.settingsPath, "the settings file"}}));
        if (check.state == OutputState::Refused) {
            std::fprintf(err, "revivaruvivodi-convert: %s\n", refusalMessage(options.recordPath, check).c_str());
            return ExitUsage;
        }
        if (!options.force && (check.state == OutputState::MidiFile || check.state == OutputState::BrokenMidi)) {
            std::fprintf(err, "revivaruvivodi-convert: %s exists; --force replaces it\n", name.c_str());
            return ExitUsage;
        }
        // Checked before listening, so a take is not lost at the end; this failure is ExitFailed,
        // not a usage error.
        if (const std::string why = cannotSave(options.recordPath); !why.empty()) {
            std::fprintf(err, "revivaruvivodi-convert: live: the take cannot be saved as %s: %s\n", name.c_str(),
                         why.c_str());
            return ExitFailed;
        }
    }
    // SIGINT, SIGTERM and SIGHUP (a closed terminal) end the run and save
    // the take: blocked before any thread starts, so that only this thread
    // takes them, between two looks at the notes.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    // Blocked in this thread, so threads the session starts later inherit the mask.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    // The settings file, read and never written (without one, every setting
    // takes its fallback); the devices and options are the command line's.
    Profile settings(options.settingsPath);
    LiveDevices devices;
    LiveHost host(err);
    Session session(devices.session(), settings, host);
    if (!session.start()) {
        std::fputs("Error for allocating buffers.\n", err);
        return ExitFailed;
    }
    Session::DeviceStart chosen;
    chosen.waveIn = options.liveInput;
    chosen.midiOut = options.liveMidiOut;
    // The devices are chosen and the options set before startDevices opens them.
    session.setDeviceStart(chosen);
    session.setAlignOnsets(options.alignOnsets);
    if (options.lowLatency) session.setLowLatency(true);
    if (options.pitchBend) session.setPitchBend(true);
    session.startDevices();
    const SessionState started = session.state();
    const DeviceList& inputs = started.waveIn;
    const DeviceList& outputs = started.midiOut;
    // A named entry counts as missing unless its index is the one the list selected; an empty name
    // asks for nothing.
    const auto missing = [&](const std::string& wanted, const DeviceList& list, const char* option) {
        if (wanted.empty() || indexOf(list, wanted) == list.selected) return false;
        std::fprintf(err, "revivaruvivodi-convert: live: no %s entry \"%s\" (live --list shows them)\n", option,
                     wanted.c_str());
        return true;
    };
    // The || stops at the first missing entry, so only one is reported.
    if (missing(options.liveInput, inputs, "--input") || missing(options.liveMidiOut, outputs, "--midi-out")) {
        session.shutDown();
        return ExitUsage;
    }
    if (!session.inputActive()) {
        session.shutDown();
        return ExitFailed;  // the capture's message has been shown
    }
    // Recording starts only once the devices are running, so no take begins on a run that has
    // already failed.
    if (!options.recordPath.empty() && !session.startRecording()) {
        std::fputs("revivaruvivodi-convert: live: the recording cannot start\n", err);
        session.shutDown();
        return ExitFailed;
    }
    // Gives an empty name when nothing is selected or the index is out of range.
    const auto selectedName = [](const DeviceList& list) {
        return list.selected >= 0 && static_cast<size_t>(list.selected) < list.names.size()
                   ? list.names[static_cast<size_t>(list.selected)]
                   : std::string();
    };
    std::fprintf(err, "Listening to \"%s\", notes to \"%s\"%s. Ctrl+C ends.\n", selectedName(inputs).c_str(),
                 selectedName(outputs).c_str(), options.recordPath.empty() ? "" : ", recording");
    std::fflush(err);

    // Printed times count from this point.
    NotePrinter printer(out, std::chrono::steady_clock::now());
    // At 20 ms, this is the longest a signal or a sent note waits to be handled.
    const timespec step{0, 20'000'000};
    for (;;) {
        // Waits up to one step for a blocked ending signal; a timeout gives -1. The notes are
        // drained before the break, so those sent just before the signal are still printed.
        const int signal = sigtimedwait(&ending, nullptr, &step);
        printer.drain(*devices.notes);
        if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP) break;
        host.runPosted(session);
        session.takeReports();
    }

    // Stays 0 unless a take was asked for and either held no notes or could not be saved.
    int status = 0;
    if (!options.recordPath.empty()) {
        // Closes the take before asking whether there is anything to save.
        session.finishRecording();
        const std::string name = printable(options.recordPath);
        // An empty take writes nothing and ends with ExitNothingRecorded.
        if (const char* refusal = session.documentRefusal()) {
            std::fprintf(err, "%s\n", refusal);  // "No data for saving."
            std::fprintf(err, "live: no note was recorded; %s was not written\n", name.c_str());
            status = ExitNothingRecorded;
        } else if (const SaveResult saved = session.saveDocument(options.recordPath); !saved.ok) {
            std::fprintf(err, "%s\n", printable(saved.message).c_str());
            if (const std::string reason = saveFailureReason(options.recordPath); !reason.empty())
                std::fprintf(err, "%s\n", reason.c_str());
            status = ExitFailed;
        } else {
            std::fprintf(err, "Saved the take as %s\n", name.c_str());
        }
    }
    session.shutDown();
    // Prints whatever was sent while the session shut down.
    printer.drain(*devices.notes);
    return status;
}

}  // namespace reviv::cli
