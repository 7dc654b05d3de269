/*
 * Prints session messages unescaped to the error stream. Posted tasks are held in one slot per
 * kind until the loop thread runs them with runPosted, so a later post overwrites a value that has
 * not yet run.
 */
#include "cli/LiveHost.h"

#include "session/Session.h"

namespace reviv::cli {

void LiveHost::showMessage(std::string_view text, std::string_view cause) {
    errorShown_ = true;
    std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
    if (!cause.empty()) std::fprintf(err_, "%.*s\n", static_cast<int>(cause.size()), cause.data());
    std::fflush(err_);
}

void LiveHost::post(const SessionTask& task) {
    const auto kind = static_cast<size_t>(task.kind);
    if (kind >= Kinds) return;
    // The value is stored before the flag is set, so runPosted never sees the flag without the
    // value.
    values_[kind] = task.value;
    pending_[kind] = true;
}

void LiveHost::runPosted(Session& session) {
    for (size_t kind = 0; kind < Kinds; ++kind)
        if (pending_[kind].exchange(false))
            session.run({static_cast<SessionTask::Kind>(kind), values_[kind].load()});
}

}  // namespace reviv::cli
