#include "cli/ConsoleHost.h"

#include <algorithm>

#include "session/Session.h"

namespace reviv::cli {

void ConsoleHost::conversionProgress() {
    if (!session_) return;
    const long long done = session_->recordClockMs();
    const long long total = lengthMs_.load();
    progress_.update(done, total);
    if (perMille_ && total > 0) perMille_->store(static_cast<int>(std::clamp(done, 0LL, total) * 1000 / total));
}

void ConsoleHost::conversionStateChanged(bool converting) {
    if (!converting) progress_.breakLine();
}

void ConsoleHost::showError(std::string_view text) {
    errorShown_ = true;
    message(text);
}

void ConsoleHost::showErrorWithCause(std::string_view text, std::string_view detail) {
    showError(text);
    message(detail);
}

void ConsoleHost::message(std::string_view text) {
    progress_.breakLine();
    std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(err_);
}

}  // namespace reviv::cli
