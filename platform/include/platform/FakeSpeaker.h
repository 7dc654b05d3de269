#pragma once
// In-process speaker for tests: records every call.
#include <mutex>
#include <vector>

#include "platform/Speaker.h"

namespace reviv {

class FakeSpeaker final : public Speaker {
public:
    // One call: a tone of `hz`, or 0 for off().
    void tone(unsigned hz) override { record(hz); }
    void off() override { record(0); }

    // The frequency now sounding, 0 when silent.
    unsigned current() const {
        std::lock_guard lock(mutex_);
        return calls_.empty() ? 0 : calls_.back();
    }
    std::vector<unsigned> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    void record(unsigned hz) {
        std::lock_guard lock(mutex_);
        calls_.push_back(hz);
    }
    mutable std::mutex mutex_;
    std::vector<unsigned> calls_;
};

}  // namespace reviv
