#pragma once
// The program's surroundings on the command line: messages on standard error
// and a progress bar in place of the window.
#include <atomic>
#include <cstdio>

#include "cli/ProgressBar.h"
#include "session/SessionHost.h"

namespace reviv {
class Session;
}

namespace reviv::cli {

class ConsoleHost final : public SessionHost {
public:
    ConsoleHost(std::FILE* err, bool showProgress) : err_(err), progress_(err, showProgress) {}

    // The session whose record clock the progress bar shows.
    void attach(const Session* session) { session_ = session; }
    // Where the progress also goes, in per mille of the file (a batch's bar).
    void reportProgressTo(std::atomic<int>* perMille) { perMille_ = perMille; }

    void showMessage(std::string_view text, std::string_view cause) override;
    // A remark on standard error; the conversion goes on as a success.
    void showNotice(std::string_view text) override { message(text); }
    // The progress bar follows the conversion.
    void sessionEvent(SessionEvent event) override;
    // A message was shown (the conversion reported an error).
    bool errorShown() const { return errorShown_.load(); }
    // Prints a message of the program on standard error.
    void message(std::string_view text);

private:
    std::FILE* err_;
    ProgressBar progress_;
    const Session* session_ = nullptr;
    std::atomic<int>* perMille_ = nullptr;
    std::atomic<bool> errorShown_{false};
};

}  // namespace reviv::cli
