#pragma once
// The texts shown for wave-in failures.
#include "platform/WaveIn.h"

namespace reviv {

inline constexpr const char* NoBufferMemoryText = "waveInStart: Unable to allocate buffer memory .";
inline constexpr const char* AddBufferErrorText = "waveInAddBuffer: Error.";

// The message for a failed open or start, by its result.
const char* waveInOpenErrorText(WaveInResult result);
const char* waveInStartErrorText(WaveInResult result);

}  // namespace reviv
