#pragma once
// What the session reports while it runs live on a terminal: messages on
// standard error; the work it hands over from other threads is kept here and
// done by the main loop, which is the session's thread.
#include <array>
#include <atomic>
#include <cstdio>

#include "session/SessionHost.h"

namespace reviv {
class Session;
}

namespace reviv::cli {

class LiveHost final : public SessionHost {
public:
    explicit LiveHost(std::FILE* err) : err_(err) {}

    void showMessage(std::string_view text, std::string_view cause) override;
    // Keeps the latest task of each kind; never blocks.
    void post(const SessionTask& task) override;

    // The main loop's step: each kept task is done once, on this thread.
    void runPosted(Session& session);
    bool errorShown() const { return errorShown_.load(); }

private:
    static constexpr size_t Kinds = 5;
    std::FILE* err_;
    std::array<std::atomic<bool>, Kinds> pending_{};
    std::array<std::atomic<int64_t>, Kinds> values_{};
    std::atomic<bool> errorShown_{false};
};

}  // namespace reviv::cli
