#include "cli/Converter.h"

#include <filesystem>

#include "audio/AmplitudeScale.h"
#include "cli/ConsoleHost.h"
#include "cli/Presets.h"
#include "midi/SmfWriter.h"
#include "platform/NoDevices.h"
#include "session/Session.h"
#include "settings/Profile.h"
#include "settings/ProfileLocation.h"

namespace reviv::cli {

int convertFile(const Options& given, std::FILE* err, bool showProgress) {
    Options options = given;
    if (!options.preset.empty()) {
        const auto preset = findPreset(options.preset, runningProgramFolder());
        if (!preset) {
            std::fprintf(err, "revivaruvivodi-convert: no preset named %s\n", options.preset.c_str());
            return ExitUsage;
        }
        options.settingsPath = preset->string();
    }
    if (!options.settingsPath.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(options.settingsPath, ec)) {
            std::fprintf(err, "revivaruvivodi-convert: cannot read the settings file %s\n",
                         options.settingsPath.c_str());
            return ExitUsage;
        }
    }
    // Without a settings file every key takes its fallback: an empty path
    // reads as an empty file.
    Profile settingsFile(options.settingsPath);

    // The program on a machine without sound devices: the notes go only to
    // the recorder, nothing sounds and no device list is filled.
    NoDevices devices;
    ConsoleHost host(err, showProgress);
    Session session({devices.waveIn, devices.midiOut, devices.streams, devices.speaker}, settingsFile, host);
    host.attach(&session);
    if (session.start(options.spectrumHeight.value_or(MainSpectrumHeight)) != 0) {
        host.message("Error for allocating buffers.");
        return ExitFailed;
    }

    session.recorder().setAlignOnsets(options.alignOnsets);
    if (session.startConversion(options.input, false) != StartResult::Started) return ExitFailed;
    session.waitForConversion();

    const bool failed = host.errorShown();
    if (const char* refusal = SmfWriter::checkDocument(session.document())) {
        host.message(refusal);  // "No data for saving."
        return failed ? ExitFailed : ExitNothingRecorded;
    }
    const SaveResult saved = session.saveDocument(options.output);
    if (!saved.ok) {
        host.message(saved.message);
        return ExitFailed;
    }
    return failed ? ExitFailed : ExitWritten;
}

}  // namespace reviv::cli
