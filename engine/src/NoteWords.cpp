/*
 * Packs each note's MIDI note-on and note-off messages into 32-bit words, with the status in the
 * low byte, the key in the next and the velocity in the third, and can later rewrite only the
 * velocity.
 */
#include "engine/NoteWords.h"

namespace reviv {

void buildNoteWords(std::span<NoteFilter, NoteCount> notes, int transpose, int channel, int velocity) {
    const uint32_t ch = static_cast<uint32_t>(channel) & 0x0F;
    const uint32_t vel = static_cast<uint32_t>(velocity) & 0x7F;
    for (int i = 0; i < NoteCount; ++i) {
        NoteFilter& n = notes[static_cast<std::size_t>(i)];
        const int number = transpose + i + 22;
        // With transpose 0, note 0 gives key 22; keys outside 0..127 get zero words, which
        // setNoteOnVelocity leaves untouched.
        if (number < 0 || number > 127) {
            n.noteOnMsg = 0;
            n.noteOffMsg = 0;
            continue;
        }
        const uint32_t key = (static_cast<uint32_t>(number) & 0x7F) << 8;
        n.noteOnMsg = ch | 0x90 | key | (vel << 16);
        n.noteOffMsg = ch | 0x80 | key;
    }
}

void setNoteOnVelocity(std::span<NoteFilter, NoteCount> notes, int velocity) {
    const uint32_t byte = (static_cast<uint32_t>(velocity) & 0x7F) << 16;
    for (NoteFilter& n : notes) {
        if (n.noteOnMsg != 0) n.noteOnMsg = (n.noteOnMsg & ~uint32_t{0xFF0000}) | byte;
    }
}

}  // namespace reviv
