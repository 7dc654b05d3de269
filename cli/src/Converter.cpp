#include "cli/Converter.h"

#include <filesystem>
#include <mutex>

#include "audio/DetectorSink.h"
#include "audio/RecorderConversion.h"
#include "audio/AmplitudeScale.h"
#include "audio/WaveFileReader.h"
#include "cli/ConsoleHost.h"
#include "cli/ReaderDocument.h"
#include "cli/RecorderSetup.h"
#include "engine/NoteDetector.h"
#include "midi/MidiRecorder.h"
#include "midi/SmfWriter.h"
#include "settings/EngineSettings.h"
#include "settings/Profile.h"
#include "settings/SettingsIo.h"

namespace reviv::cli {

namespace {

// Detected notes go to the recorder, as the window's note output hands them
// on after sounding them. The command line sounds nothing.
class RecordingNotes : public NoteListener {
public:
    void attach(MidiRecorder& recorder) { recorder_ = &recorder; }
    void noteOn(int note) override {
        if (recorder_) recorder_->noteStarted(note);
    }
    void noteOff(int note) override {
        if (recorder_) recorder_->noteEnded(note);
    }
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}

private:
    MidiRecorder* recorder_ = nullptr;
};

}  // namespace

int convertFile(const Options& options, std::FILE* err, bool showProgress) {
    SettingsModel settings;
    if (!options.settingsPath.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(options.settingsPath, ec)) {
            std::fprintf(err, "revivaruvivodi-convert: cannot read the settings file %s\n",
                         options.settingsPath.c_str());
            return ExitUsage;
        }
        loadSettings(Profile(options.settingsPath), settings);
    }
    const int spectrumHeight = options.spectrumHeight.value_or(MainSpectrumHeight);

    NoteDetector detector;
    startEngine(detector, spectrumHeight, settings);

    ReaderDocument document;
    MidiRecorder recorder(detector.recordLink(), detector.notes().data(), detector.mutex(), document,
                          recorderSettingsOf(settings, spectrumHeight));
    RecordingNotes notes;
    notes.attach(recorder);
    detector.setListener(&notes);

    ConsoleHost host(detector, notes, recorder, err, showProgress);
    RecorderConversion recording(recorder, detector, [&host](const RecordingResult& result) {
        if (result.message()) host.showError(result.message());
    });
    DetectorSink sink(detector);
    std::atomic<int> inputActive{0};
    WaveFileReader reader(sink, recording, host, inputActive);

    if (reader.start(options.input) != StartResult::Started) return ExitFailed;
    reader.wait();
    detector.setListener(nullptr);

    const bool failed = host.errorShown();
    if (const char* refusal = SmfWriter::checkDocument(document)) {
        host.message(refusal);  // "No data for saving."
        return failed ? ExitFailed : ExitNothingRecorded;
    }
    const SaveResult saved = recorder.saveRecord(options.output);
    if (!saved.ok) {
        host.message(saved.message);
        return ExitFailed;
    }
    return failed ? ExitFailed : ExitWritten;
}

}  // namespace reviv::cli
