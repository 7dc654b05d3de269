/*
 * Relays a session's messages and conversion progress to an error stream. Progress events update a
 * progress line and an optional per-mille counter. Every message first ends that line, and any
 * shown error is flagged for the caller to check.
 */
#include "cli/ConsoleHost.h"

#include <algorithm>

#include "session/PrintableText.h"
#include "session/Session.h"

namespace reviv::cli {

void ConsoleHost::sessionEvent(SessionEvent event) {
    if (event == SessionEvent::ConversionEnded) {
        progress_.breakLine();
        return;
    }
    if (event != SessionEvent::ConversionProgress || !session_) return;
    const Session::Progress progress = session_->conversionProgress();
    const long long done = progress.doneMs;
    const long long total = progress.lengthMs;
    progress_.update(done, total);
    // The per-mille value is clamped: 1500 of 6000 ms stores 250, and anything past the end stays
    // at 1000.
    if (perMille_ && total > 0) perMille_->store(static_cast<int>(std::clamp(done, 0LL, total) * 1000 / total));
}

void ConsoleHost::showMessage(std::string_view text, std::string_view cause) {
    errorShown_ = true;
    message(text);
    if (!cause.empty()) message(cause);
}

void ConsoleHost::message(std::string_view text) {
    progress_.breakLine();
    // File names in the text are shown with their control characters escaped.
    std::fprintf(err_, "%s\n", printable(text).c_str());
    std::fflush(err_);
}

}  // namespace reviv::cli
