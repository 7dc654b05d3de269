#include "cli/ConsoleHost.h"

#include <mutex>

#include "engine/MulDiv.h"

namespace reviv::cli {

ConsoleHost::ConsoleHost(NoteDetector& detector, NoteListener& notes, MidiRecorder& recorder, std::FILE* err,
                         bool showProgress)
    : detector_(detector), notes_(notes), recorder_(recorder), err_(err), progress_(err, showProgress) {}

void ConsoleHost::inputReset() {
    {
        std::lock_guard lock(detector_.mutex());
        for (int i = 0; i < NoteCount; ++i) notes_.noteOff(i);
    }
    // Setting the same method again forgets the Single Voice note, as all
    // notes off does.
    detector_.setMethod(detector_.settings().singleVoice != 0);
    detector_.resetFilters();
}

void ConsoleHost::periodicUpdate() {
    recorder_.keepEventRoom();
    uint32_t clock = 0;
    {
        std::lock_guard lock(detector_.mutex());
        clock = detector_.recordLink().recordClock;
    }
    const int32_t positionMs = mulDiv(static_cast<int32_t>(clock), 1000, EngineSampleRate);
    progress_.update(positionMs, lengthMs_.load());
}

void ConsoleHost::conversionStateChanged(bool converting) {
    if (!converting) progress_.breakLine();
}

void ConsoleHost::showError(std::string_view text) {
    errorShown_ = true;
    message(text);
}

void ConsoleHost::showReadFailure(std::string_view text, std::string_view detail) {
    showError(text);
    message(detail);
}

void ConsoleHost::message(std::string_view text) {
    progress_.breakLine();
    std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(err_);
}

}  // namespace reviv::cli
