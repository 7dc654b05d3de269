/*
 * Pins the two tables built from a transpose. SpeakerPitches gives each note index a whole-hertz
 * frequency, or zero outside the playable range. NoteWords gives each index packed note-on and
 * note-off words, or zero where the transposed key has no MIDI number. Each case builds a fresh
 * table, so nothing carries over between cases.
 */
#include <gtest/gtest.h>

#include "midi/NoteWords.h"
#include "midi/SpeakerPitches.h"

namespace reviv {
namespace {

// Note 47 is 440 Hz and one transpose unit is one semitone. Note 0 at transpose 5 is 29.14 ×
// 2^(5/12) = 38.89 Hz and is expected as 38, so the fraction is dropped, not rounded.
TEST(SpeakerPitches, PlayableRange) {
    struct Case {
        double transpose;
        int note;
        uint16_t hz;
    };
    const Case cases[] = {
        {0, 0, 0},       // 29.14 Hz, below 36.5
        {5, 0, 38},      // 38.89 Hz
        {0, 47, 440},
        {0, 87, 4434},
        {3, 0, 0},       // 34.65 Hz
        {4, 0, 36},      // 36.71 Hz
        {120, 87, 0},    // far above 32766.49 Hz
        {40, 87, 0},     // 44349 Hz
        {36, 87, 0},     // 35479 Hz
        {34, 87, 31608}, // 31608.5 Hz
    };
    for (const Case& c : cases) {
        SpeakerPitches pitches;
        pitches.build(c.transpose);
        EXPECT_EQ(pitches[c.note], c.hz) << c.transpose << " " << c.note;
    }
}

TEST(NoteWords, PackedWordsAndRangeEdges) {
    struct Case {
        int transpose, channel, velocity, note;
        uint32_t on, off;
    };
    // The key is note + 22 + transpose. The on word holds status 0x90 | channel in its low byte,
    // the key above that and the velocity on top, so 0x644590 is velocity 100, key 69, channel 0.
    // The off word has status 0x80 and velocity 0.
    const Case cases[] = {
        {0, 0, 100, 47, 0x644590, 0x4580},     // MIDI note 69
        {-22, 0, 100, 0, 0x640090, 0x0080},    // MIDI note 0
        {-23, 0, 100, 0, 0, 0},                // note -1
        {-23, 0, 100, 1, 0x640090, 0x0080},
        {41, 0, 100, 87, 0, 0},                // note 150
        {41, 0, 100, 65, 0, 0},                // note 128
        {41, 0, 100, 64, 0x647F90, 0x7F80},    // note 127
        {0, 15, 127, 47, 0x7F459F, 0x458F},
        {0, 0x1F, 0xFF, 47, 0x7F459F, 0x458F}, // channel and velocity masked
        {0, 3, 0, 10, 0x002093, 0x2083},
    };
    for (const Case& c : cases) {
        NoteWords words;
        words.build(c.transpose, c.channel, c.velocity);
        EXPECT_EQ(words[c.note].on, c.on) << c.transpose << " " << c.note;
        EXPECT_EQ(words[c.note].off, c.off) << c.transpose << " " << c.note;
    }
}

TEST(NoteWords, VelocityReplacesTheByteOfValidWordsOnly) {
    NoteWords words;
    words.build(41, 2, 100);  // notes 65..87 have no MIDI number
    words.setVelocity(7);
    for (int i = 0; i < NoteCount; ++i) {
        if (i >= 65) {
            EXPECT_EQ(words[i].on, 0u) << i;
            EXPECT_EQ(words[i].off, 0u) << i;
        } else {
            // Transpose 41 puts index i at key i + 63. setVelocity only changes the top byte to 7,
            // while status 0x92 and the key stay.
            EXPECT_EQ(words[i].on, 0x070092u | static_cast<uint32_t>(i + 63) << 8) << i;
            EXPECT_EQ(words[i].off, 0x82u | static_cast<uint32_t>(i + 63) << 8) << i;
        }
    }
}

}  // namespace
}  // namespace reviv
