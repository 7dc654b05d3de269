/*
 * Precomputes a packed note-on and note-off word for each detector note, with status in the low
 * byte, key in the next and velocity in the third; setVelocity rewrites only that third byte.
 */
#include "midi/NoteWords.h"

namespace reviv {

void NoteWords::build(int transpose, int channel, int velocity) {
    const uint32_t ch = static_cast<uint32_t>(channel) & 0x0F;
    const uint32_t vel = static_cast<uint32_t>(velocity) & 0x7F;
    for (int i = 0; i < NoteCount; ++i) {
        NoteWordPair& w = words_[static_cast<std::size_t>(i)];
        // The key is the index plus 22 plus transpose, so untransposed index 47 gives key 69; keys
        // outside 0–127 get an all-zero pair.
        const int number = transpose + i + 22;
        if (number < 0 || number > 127) {
            w = NoteWordPair{};
            continue;
        }
        const uint32_t key = (static_cast<uint32_t>(number) & 0x7F) << 8;
        w.on = ch | 0x90 | key | (vel << 16);
        w.off = ch | 0x80 | key;
    }
}

void NoteWords::setVelocity(int velocity) {
    const uint32_t byte = (static_cast<uint32_t>(velocity) & 0x7F) << 16;
    for (NoteWordPair& w : words_) {
        if (w.on != 0) w.on = (w.on & ~uint32_t{0xFF0000}) | byte;
    }
}

}  // namespace reviv
