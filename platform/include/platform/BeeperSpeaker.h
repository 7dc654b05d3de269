#pragma once
// The Linux beeper input device (the kernel's pcspkr driver): each tone is one
// EV_SND/SND_TONE event, value = frequency in Hz, 0 = silent.
#include <memory>
#include <string>

#include "platform/Speaker.h"

namespace reviv {

class BeeperSpeaker final : public Speaker {
public:
    // Opens `path` for writing; null when it cannot be opened.
    static std::unique_ptr<BeeperSpeaker> open(const std::string& path);
    ~BeeperSpeaker() override;
    BeeperSpeaker(const BeeperSpeaker&) = delete;
    BeeperSpeaker& operator=(const BeeperSpeaker&) = delete;

    void tone(unsigned hz) override;
    void off() override;

private:
    explicit BeeperSpeaker(int fd) : fd_(fd) {}
    void write(unsigned value);
    int fd_;
};

// The writable beeper device under `inputDir`: a by-path "*-event-spkr" link
// first, else any event device that reports SND_TONE. Empty when none.
std::string findBeeperDevice(const std::string& inputDir = "/dev/input");

}  // namespace reviv
