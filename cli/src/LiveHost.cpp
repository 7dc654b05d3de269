#include "cli/LiveHost.h"

namespace reviv::cli {

void LiveHost::showError(std::string_view text) {
    errorShown_ = true;
    std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(err_);
}

void LiveHost::showErrorWithCause(std::string_view message, std::string_view cause) {
    showError(message);
    std::fprintf(err_, "%.*s\n", static_cast<int>(cause.size()), cause.data());
    std::fflush(err_);
}

}  // namespace reviv::cli
