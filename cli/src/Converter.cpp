#include "cli/Converter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/ConsoleHost.h"
#include "cli/Interruption.h"
#include "settings/Presets.h"
#include "session/PrintableText.h"
#include "cli/SettingsReport.h"
#include "platform/NoDevices.h"
#include "session/Session.h"
#include "session/SessionDevices.h"
#include "settings/Profile.h"
#include "settings/ProfileLocation.h"

namespace reviv::cli {

namespace {

// The names --preset takes here, for the message about one that is missing.
std::string presetNames() {
    std::vector<std::string> names;
    for (const std::filesystem::path& folder : presetFolders(runningProgramFolder())) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".stx") continue;
            const std::string name = it->path().stem().string();
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + printable(name);
    return text;
}

}  // namespace

bool resolveSettings(Options& options, std::FILE* err) {
    if (!options.preset.empty()) {
        const auto preset = findPreset(options.preset, runningProgramFolder());
        if (!preset) {
            const std::string names = presetNames();
            std::fprintf(err, "revivaruvivodi-convert: no preset named %s (%s)\n", printable(options.preset).c_str(),
                         names.empty() ? "no presets are installed" : ("the presets: " + names).c_str());
            return false;
        }
        options.settingsPath = preset->string();
    }
    if (options.settingsPath.empty()) return true;
    return reportSettingsFile(options.settingsPath, err);
}

int interruptedStatus() { return 128 + Interruption::signal(); }

JobResult convertOne(const Options& options, const std::string& input, const std::string& output, std::FILE* err,
                     bool showProgress, bool replace, const KeptFiles& keep,
                     std::atomic<int>* perMille) {
    ConsoleHost host(err, showProgress);
    // The output as the save would find it: nothing that is not a MIDI file
    // of ours is replaced, and one of ours only on purpose.
    const auto outputRefusal = [&]() -> std::optional<std::string> {
        const OutputCheck check = checkOutput(output, keep);
        if (check.state == OutputState::Refused) return refusalMessage(output, check);
        if (!replace && (check.state == OutputState::MidiFile || check.state == OutputState::BrokenMidi))
            return printable(output) + " exists; --force replaces it";
        return std::nullopt;
    };
    if (const auto refusal = outputRefusal()) {
        host.message(*refusal);
        return JobResult::Failed;
    }
    if (Interruption::interrupted()) return JobResult::Interrupted;

    // Without a settings file every key takes its fallback: an empty path
    // reads as an empty file.
    Profile settingsFile(options.settingsPath);

    // The program on a machine without sound devices: the notes go only to
    // the recorder, nothing sounds and no device list is filled.
    NoDevices devices;
    Session session({devices.waveIn, devices.midiOut, devices.streams, devices.speaker}, settingsFile, host);
    host.attach(&session);
    host.reportProgressTo(perMille);
    if (!(options.spectrumHeight ? session.start(*options.spectrumHeight) : session.start())) {
        host.message("Error for allocating buffers.");
        return JobResult::Failed;
    }

    session.setAlignOnsets(options.alignOnsets);
    if (options.lowLatency) session.setLowLatency(true);
    if (options.pitchBend) session.setPitchBend(true);
    if (!session.convert(input)) return JobResult::Failed;
    {
        const Interruption::Registration stop([&session] { session.abortConversion(); });
        session.waitForConversion();
    }
    if (Interruption::interrupted() || session.conversionResult() == ConversionResult::Aborted) {
        host.message(printable(input) + ": interrupted; nothing was written");
        return JobResult::Interrupted;
    }

    // A file that could not be read to its end gives no file: its notes are
    // incomplete.
    if (session.conversionResult() == ConversionResult::Incomplete) {
        host.message("Nothing was written: the audio is incomplete or damaged.");
        return JobResult::Failed;
    }
    if (host.errorShown()) {
        host.message("Nothing was written.");
        return JobResult::Failed;
    }
    if (const char* refusal = session.documentRefusal()) {
        host.message(refusal);  // "No data for saving."
        host.message(printable(input) + ": no note was found; nothing was written");
        // An earlier output of this input no longer says what it holds.
        const OutputCheck check = checkOutput(output, keep);
        std::error_code ec;
        if (replace && (check.state == OutputState::MidiFile || check.state == OutputState::BrokenMidi)) {
            if (std::filesystem::is_symlink(output, ec)) {
                host.message("the earlier " + printable(output) + " is a link and stays; it is out of date");
            } else if (std::filesystem::remove(output, ec)) {
                host.message("removed the earlier " + printable(output));
            } else if (ec) {
                host.message("the earlier " + printable(output) + " cannot be removed: " + ec.message());
                return JobResult::Failed;
            }
        }
        return JobResult::NothingRecorded;
    }
    if (const auto refusal = outputRefusal()) {
        host.message(*refusal);
        return JobResult::Failed;
    }
    // The automatic analysis writes the tempo and the key it finds unless told them.
    music::Arrangement arrangement = options.arrangement;
    if (session.settings().automatic != 0) {
        if (arrangement.tempo == music::Choice::Keep) arrangement.tempo = music::Choice::Estimate;
        if (arrangement.key == music::Choice::Keep) arrangement.key = music::Choice::Estimate;
    }
    const SaveResult saved = session.saveDocument(output, arrangement);
    if (!saved.ok) {
        host.message(printable(saved.message));
        const std::string reason = saveFailureReason(output);
        if (!reason.empty()) host.message(reason);
        return JobResult::Failed;
    }
    return JobResult::Written;
}

int convertFile(const Options& given, std::FILE* err, bool showProgress) {
    Options options = given;
    if (!resolveSettings(options, err)) return ExitUsage;
    const KeptFiles keep({{options.input, "the input file"}, {options.settingsPath, "the settings file"}});
    // What would be refused at the save is a usage error before any work.
    if (const auto conflict = outputConflict(options)) {
        std::fprintf(err, "revivaruvivodi-convert: %s\n", conflict->c_str());
        return ExitUsage;
    }
    const OutputCheck check = checkOutput(options.output, keep);
    if (!options.force && (check.state == OutputState::MidiFile || check.state == OutputState::BrokenMidi)) {
        std::fprintf(err, "revivaruvivodi-convert: %s exists; --force replaces it\n", printable(options.output).c_str());
        return ExitUsage;
    }
    switch (convertOne(options, options.input, options.output, err, showProgress, options.force, keep)) {
        case JobResult::Written:
        case JobResult::Kept: return ExitWritten;
        case JobResult::NothingRecorded: return ExitNothingRecorded;
        case JobResult::Interrupted: return interruptedStatus();
        case JobResult::Failed: break;
    }
    return ExitFailed;
}

}  // namespace reviv::cli
