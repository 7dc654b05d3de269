#pragma once
// The speaker this machine offers: the beeper device when one exists and is
// writable, else the square wave on the sound server.
#include <memory>

#include "platform/Speaker.h"

namespace reviv {

std::unique_ptr<Speaker> openSystemSpeaker();

}  // namespace reviv
