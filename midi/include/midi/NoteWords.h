#pragma once
// The MIDI words of the 88 notes, built when transpose, channel or volume
// change, so that no word is made at sending time.
#include <array>

#include "engine/NoteFilter.h"
#include "midi/NoteWordPair.h"

namespace reviv {

class NoteWords {
public:
    // Note index i becomes MIDI note i + 22 + transpose on `channel`,
    // note-ons at `velocity`; both words 0 when the number is outside 0..127.
    void build(int transpose, int channel, int velocity);
    // The velocity byte of every non-zero note-on word; words that are 0 stay 0.
    void setVelocity(int velocity);
    const NoteWordPair& operator[](int note) const { return words_[static_cast<std::size_t>(note)]; }

private:
    std::array<NoteWordPair, NoteCount> words_{};
};

}  // namespace reviv
