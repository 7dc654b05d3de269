#include "cli/Converter.h"

#include <filesystem>

#include "audio/AmplitudeScale.h"
#include "audio/WaveFileReader.h"
#include "cli/ConsoleHost.h"
#include "cli/Presets.h"
#include "midi/SmfWriter.h"
#include "platform/NoDevices.h"
#include "session/Session.h"
#include "session/SessionDevices.h"
#include "settings/Profile.h"
#include "settings/ProfileLocation.h"

namespace reviv::cli {

bool resolveSettings(Options& options, std::FILE* err) {
    if (!options.preset.empty()) {
        const auto preset = findPreset(options.preset, runningProgramFolder());
        if (!preset) {
            std::fprintf(err, "revivaruvivodi-convert: no preset named %s\n", options.preset.c_str());
            return false;
        }
        options.settingsPath = preset->string();
    }
    if (options.settingsPath.empty()) return true;
    std::error_code ec;
    if (std::filesystem::is_regular_file(options.settingsPath, ec)) return true;
    std::fprintf(err, "revivaruvivodi-convert: cannot read the settings file %s\n", options.settingsPath.c_str());
    return false;
}

JobResult convertOne(const Options& options, const std::string& input, const std::string& output, std::FILE* err,
                     bool showProgress, bool replace, std::atomic<int>* perMille) {
    // Without a settings file every key takes its fallback: an empty path
    // reads as an empty file.
    Profile settingsFile(options.settingsPath);

    // The program on a machine without sound devices: the notes go only to
    // the recorder, nothing sounds and no device list is filled.
    NoDevices devices;
    ConsoleHost host(err, showProgress);
    Session session({devices.waveIn, devices.midiOut, devices.streams, devices.speaker}, settingsFile, host);
    host.attach(&session);
    host.reportProgressTo(perMille);
    if (!session.start(options.spectrumHeight.value_or(MainSpectrumHeight))) {
        host.message("Error for allocating buffers.");
        return JobResult::Failed;
    }

    session.setAlignOnsets(options.alignOnsets);
    if (options.lowLatency) session.setLowLatency(true);
    if (options.pitchBend) session.setPitchBend(true);
    if (!session.convert(input)) return JobResult::Failed;
    session.waitForConversion();

    // A decoded file that broke off gives no file: its notes are incomplete.
    if (session.conversionOutcome() == ConversionOutcome::DecodeFailed) {
        host.message("Nothing was written: the audio is incomplete.");
        return JobResult::Failed;
    }
    const bool failed = host.errorShown();
    if (const char* refusal = session.documentRefusal()) {
        host.message(refusal);  // "No data for saving."
        return failed ? JobResult::Failed : JobResult::NothingRecorded;
    }
    std::error_code ec;
    if (!replace && std::filesystem::exists(std::filesystem::symlink_status(output, ec))) {
        host.message(output + " exists; --force replaces it");
        return JobResult::Failed;
    }
    const SaveResult saved = session.saveDocument(output);
    if (!saved.ok) {
        host.message(saved.message);
        return JobResult::Failed;
    }
    return failed ? JobResult::Failed : JobResult::Written;
}

int convertFile(const Options& given, std::FILE* err, bool showProgress) {
    Options options = given;
    if (!resolveSettings(options, err)) return ExitUsage;
    switch (convertOne(options, options.input, options.output, err, showProgress, true)) {
        case JobResult::Written:
        case JobResult::Kept: return ExitWritten;
        case JobResult::NothingRecorded: return ExitNothingRecorded;
        case JobResult::Failed: break;
    }
    return ExitFailed;
}

}  // namespace reviv::cli
