#pragma once
// The texts shown for wave-in failures.
#include <cstdint>

namespace reviv {

inline constexpr const char* NoBufferMemoryText = "waveInStart: Unable to allocate buffer memory .";
inline constexpr const char* AddBufferErrorText = "waveInAddBuffer: Error.";

// The message for a failed open or start, by result code.
const char* waveInOpenErrorText(uint32_t code);
const char* waveInStartErrorText(uint32_t code);

}  // namespace reviv
