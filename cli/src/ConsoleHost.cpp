#include "cli/ConsoleHost.h"

#include "session/Session.h"

namespace reviv::cli {

void ConsoleHost::conversionProgress() {
    if (session_) progress_.update(session_->recordClockMs(), lengthMs_.load());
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
