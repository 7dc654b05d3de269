#pragma once
// The key of a performance: the pitch classes weighed by how long they
// sound, correlated with major and minor key profiles (corpus counts of
// the scale degrees) in all twelve transpositions.
#include <optional>
#include <vector>

#include "music/MusicalKey.h"
#include "music/PlayedNote.h"

namespace reviv::music {

// The best key, or nothing without notes.
std::optional<MusicalKey> estimateKey(const std::vector<PlayedNote>& notes);

// The key a note is kept to in `key`'s scale: itself when it is in the
// scale, else the scale note a semitone up or down, up when the pitch
// reading leans up (cents > 0) and down otherwise.
int keepInScale(int key, double cents, const MusicalKey& scale);

}  // namespace reviv::music
