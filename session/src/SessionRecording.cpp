// Recording over live input, the document's saves and the audio file's
// conversion into a new document.
#include <filesystem>

#include "SessionParts.h"
#include "session/Session.h"

namespace reviv {

namespace {

// The recorder could not have the room for a take.
constexpr const char* RecordingRefused = "Not sufficient memory.";

}  // namespace

bool Session::startRecording() {
    Parts& p = *parts_;
    // A take whose recorder could not start is no take: nothing records.
    if (!p.recordingArmed() && !p.recorder.startRecording(p.transport.position(converting()))) return false;
    p.setRecording(1, 0);
    return true;
}

bool Session::armRecording() {
    Parts& p = *parts_;
    if (!p.recorder.startRecording(p.transport.position(converting()))) return false;
    p.setRecording(0, 1);
    p.changed();
    return true;
}

RecordingResult Session::finishRecording() {
    Parts& p = *parts_;
    p.setRecording(0, 0);
    return p.recorder.finishRecording(p.transport.position(converting()));
}

void Session::finishTake(bool stopFirst) {
    Parts& p = *parts_;
    if (stopFirst) p.transport.stop();
    const RecordingResult result = finishRecording();
    if (const char* message = result.message()) host_.showMessage(message, {});
    p.transport.showRecordingResult(result);
    p.changed();
}

void Session::record() {
    Parts& p = *parts_;
    if (converting()) {
        abortConversion();
        return;
    }
    if (recording()) {
        finishTake(true);
        return;
    }
    if (!inputActive()) return;
    if (!startRecording()) {
        host_.showMessage(RecordingRefused, {});
        return;
    }
    if (p.player.state() == PlayerState::Paused) p.player.resume();
    p.transport.showRecordClock();
    p.changed();
}

void Session::autoRecord() {
    Parts& p = *parts_;
    if (converting() || recording() || !inputActive()) return;
    if (recordingArmed()) {
        finishTake(false);
        return;
    }
    if (p.player.state() == PlayerState::Playing) p.player.pause();
    if (!armRecording()) host_.showMessage(RecordingRefused, {});
}

const char* Session::documentRefusal() const { return SmfWriter::checkDocument(parts_->document); }

SaveResult Session::saveDocument(const std::string& path) {
    Parts& p = *parts_;
    p.documentTitle = std::filesystem::path(path).stem().string();
    const SaveResult saved = p.recorder.saveRecord(path);
    if (saved.ok) p.documentFolder = folderOf(path);
    p.changed();
    return saved;
}

SaveResult Session::saveCopy(const std::string& path) const { return SmfWriter::save(parts_->document, path); }

// --- Conversion -------------------------------------------------------------------------

bool Session::convert(const std::string& path) {
    Parts& p = *parts_;
    // A document there is closed first (the converter has none).
    if (p.player.state() != PlayerState::Closed && !p.transport.stopAndClose()) {
        p.changed();
        return false;
    }
    p.transport.clear();
    p.recorder.clearRecordModified();
    // The recording will be a new document named after the audio file: its
    // save proposes NAME.mid, never the name of a file saved or opened before.
    p.documentTitle = std::filesystem::path(path).stem().string();
    p.documentFolder = folderOf(path);
    p.conversionLengthMs = -1;
    p.fileLengthMs = 0;
    p.conversionLengthKnown = false;
    p.conversionRecording.setLoopPressed(p.transport.loop());
    // The automatic analysis measures the file's level before it converts.
    p.reader.setLevelling(p.detector.settingsSnapshot().automatic != 0);
    const bool started = p.reader.start(path) == StartResult::Started;
    p.changed();
    return started;
}

void Session::abortConversion() { parts_->reader.requestAbort(); }

void Session::waitForConversion() { parts_->reader.wait(); }

void Session::conversionEnded() {
    parts_->transport.showDocumentEnd();
    parts_->changed();
}

ConversionResult Session::conversionResult() const {
    switch (parts_->reader.outcome()) {
        case ConversionOutcome::None: return ConversionResult::None;
        case ConversionOutcome::Completed: return ConversionResult::Completed;
        case ConversionOutcome::Aborted: return ConversionResult::Aborted;
        case ConversionOutcome::ReadFailed: return ConversionResult::ReadFailed;
        case ConversionOutcome::BadFormat: return ConversionResult::BadFormat;
        case ConversionOutcome::DecodeFailed: return ConversionResult::Incomplete;
    }
    return ConversionResult::None;
}

Session::Progress Session::conversionProgress() const {
    return {parts_->recordClockMs(), parts_->fileLengthMs.load()};
}

}  // namespace reviv
