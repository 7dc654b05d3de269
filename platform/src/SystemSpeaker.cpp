#include "platform/SystemSpeaker.h"

#include "platform/BeeperSpeaker.h"
#include "platform/PulseSquareSpeaker.h"

namespace reviv {

// Prefers a beeper device when one is found and opens; otherwise falls back to PulseSquareSpeaker.
std::unique_ptr<Speaker> openSystemSpeaker() {
    if (const auto path = findBeeperDevice(); !path.empty())
        if (auto beeper = BeeperSpeaker::open(path)) return beeper;
    return std::make_unique<PulseSquareSpeaker>();
}

}  // namespace reviv
