#pragma once
// A damaged MP3 file as a faulty copy or transfer leaves it: the frame
// headers intact, so that the decoder finds every frame and reads on to the
// end, and the rest of some frames garbled, which it reports as it goes.
#include <cstddef>
#include <string>

namespace reviv::test {

// Overwrites all but the header of `frames` frames in the middle of the
// MPEG audio file `path` with fixed pseudo-random bytes. False when the file
// holds too few frames or cannot be rewritten.
bool damageMp3Frames(const std::string& path, size_t frames);

}  // namespace reviv::test
