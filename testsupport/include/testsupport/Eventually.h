#pragma once
// Waits for what another thread (or process) is to bring about: the
// condition is looked at every few milliseconds until it holds or `limit`
// has passed. The limit is generous, since a busy machine may take long; a
// condition that holds ends the wait at once.
#include <chrono>
#include <thread>

namespace reviv::test {

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace reviv::test
