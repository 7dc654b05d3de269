// The converter with --pitch-bend on generated singing: a detuned melody is
// bent by its detuning during its notes, a vibrato is followed in rate and
// depth, every note starts unbent, the bend range opens the track, and the
// notes are those of the conversion without it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConvertProgram.h"
#include "testsupport/Melody.h"
#include "testsupport/WaveFiles.h"

namespace reviv {
namespace {

using namespace cli_test;
using test::MelodyNote;

constexpr int MsPerTick = 5;
constexpr int Centre = 0x2000;

double centsOf(int bend) { return (bend - Centre) * 200.0 / 8192; }

// The pitch the file plays, in cents (MIDI key x 100 + bend), at each note-on
// and bend while a note sounds, in file order; and whether every note
// started with the bend at the centre.
struct PitchTrack {
    struct Point {
        int ms;
        double cents;
        int key;
        int sinceOnMs;  // since the sounding note's note-on
    };
    std::vector<Point> points;
    bool everyNoteStartsCentred = true;
};

PitchTrack pitchTrackOf(const ReadBack& midi) {
    PitchTrack track;
    int bend = Centre;
    int key = -1;
    int onMs = 0;
    size_t b = 0;
    const auto bendsBefore = [&](size_t note) {
        for (; b < midi.bends.size() && midi.bends[b].after == note; ++b) {
            bend = midi.bends[b].value;
            const int ms = static_cast<int>(midi.bends[b].tick) * MsPerTick;
            if (key >= 0) track.points.push_back({ms, key * 100 + centsOf(bend), key, ms - onMs});
        }
    };
    for (size_t k = 0; k < midi.notes.size(); ++k) {
        bendsBefore(k);
        const NoteEvent& e = midi.notes[k];
        if (e.on) {
            if (bend != Centre) track.everyNoteStartsCentred = false;
            key = e.note;
            onMs = static_cast<int>(e.tick) * MsPerTick;
            track.points.push_back({onMs, key * 100.0, key, 0});
        } else if (e.note == key) {
            key = -1;
        }
    }
    bendsBefore(midi.notes.size());
    return track;
}

class ConvertPitchBend : public ConvertProgram {
protected:
    ReadBack convert(const std::string& options, const std::string& wav, const std::string& name) {
        const ProgramRun r = run("--force " + options + " '" + path(wav) + "' '" + path(name) + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        return readMidi(path(name));
    }
    // The track opens with the bend range of 2 semitones on channel 1.
    static void expectRangeFirst(const ReadBack& midi) {
        ASSERT_GE(midi.controls.size(), 6u);
        const int expected[] = {101000, 100000, 6002, 38000, 101127, 100127};
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(midi.controls[k].status, 0xB0);
            EXPECT_EQ(midi.controls[k].value, expected[k]);
            EXPECT_EQ(midi.controls[k].after, 0u);
        }
    }
};

bool sameNotes(const ReadBack& a, const ReadBack& b) {
    if (a.notes.size() != b.notes.size()) return false;
    for (size_t k = 0; k < a.notes.size(); ++k) {
        if (a.notes[k].tick != b.notes[k].tick || a.notes[k].note != b.notes[k].note || a.notes[k].on != b.notes[k].on)
            return false;
    }
    return true;
}

// A melody sung 30 cents sharp: from 100 ms into each note until its tone
// ends, every bend says 30 cents, within 8; the bends come at most one per
// 10 ms, and none at all without the option.
TEST_F(ConvertPitchBend, DetunedMelodyIsBentByItsDetuning) {
    const std::vector<MelodyNote> melody = {{45, 200, 500}, {57, 800, 400}, {60, 1300, 400}, {64, 1800, 300},
                                            {67, 2200, 400}, {72, 2700, 300}, {79, 3100, 400}};
    ASSERT_TRUE(test::writeWave(path("sharp.wav"), test::renderMelody(melody, 3800, 11025, 12000, 30.0), 11025));
    for (const std::string decision : {"", "--low-latency "}) {
        SCOPED_TRACE(decision.empty() ? "ordinary" : "low latency");
        const ReadBack plain = convert(decision, "sharp.wav", "plain.mid");
        const ReadBack bent = convert(decision + "--pitch-bend", "sharp.wav", "bent.mid");
        EXPECT_TRUE(plain.bends.empty());
        EXPECT_TRUE(plain.controls.empty());
        EXPECT_TRUE(sameNotes(plain, bent));
        expectRangeFirst(bent);

        const PitchTrack track = pitchTrackOf(bent);
        EXPECT_TRUE(track.everyNoteStartsCentred);
        std::vector<int> settledPerNote(128, 0);
        std::vector<int> toneEndMs(128, 0);
        for (const MelodyNote& n : melody) toneEndMs[static_cast<size_t>(n.midiNote)] = n.startMs + n.durationMs;
        for (const PitchTrack::Point& p : track.points) {
            if (p.sinceOnMs < 100 || p.ms > toneEndMs[static_cast<size_t>(p.key)]) continue;
            ++settledPerNote[static_cast<size_t>(p.key)];
            EXPECT_NEAR(p.cents - p.key * 100, 30.0, 8.0) << "key " << p.key << " at " << p.ms << " ms";
        }
        for (const MelodyNote& n : melody) EXPECT_GE(settledPerNote[static_cast<size_t>(n.midiNote)], 1) << n.midiNote;
        // Rate: the bends of the file's 3.8 s at most one per 10 ms.
        EXPECT_LE(bent.bends.size(), 380u);
        EXPECT_GE(bent.bends.size(), melody.size());
    }
}

// A 5 Hz vibrato of +-50 cents on A4: the pitch the file plays swings at
// 5 Hz (within 20 %) by 50 cents (within 20 %), where the notes may change
// at its crests.
TEST_F(ConvertPitchBend, VibratoIsFollowedInRateAndDepth) {
    const MelodyNote note{69, 200, 2600};
    ASSERT_TRUE(test::writeWave(path("vibrato.wav"), test::renderVibrato(note, 3100, 11025, 12000, 50, 5), 11025));
    const ReadBack bent = convert("--pitch-bend", "vibrato.wav", "vibrato.mid");
    const PitchTrack track = pitchTrackOf(bent);
    EXPECT_TRUE(track.everyNoteStartsCentred);
    ASSERT_FALSE(track.points.empty());

    // The played pitch on a 5 ms grid, from 500 ms into the note to its end.
    std::vector<double> grid;
    size_t p = 0;
    double pitch = track.points.front().cents;
    for (int ms = 700; ms < 2800; ms += 5) {
        for (; p < track.points.size() && track.points[p].ms <= ms; ++p) pitch = track.points[p].cents;
        grid.push_back(pitch);
    }
    double mean = 0;
    for (const double v : grid) mean += v;
    mean /= static_cast<double>(grid.size());
    EXPECT_NEAR(mean, 6900, 10);
    // Rate from the upward crossings of the mean, depth from a sine of that rate.
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t k = 1; k < grid.size(); ++k) {
        if (grid[k - 1] < mean && grid[k] >= mean) {
            if (crossings++ == 0) first = k;
            last = k;
        }
    }
    ASSERT_GE(crossings, 3);
    const double rate = (crossings - 1) / (static_cast<double>(last - first) * 0.005);
    double s = 0, c = 0;
    for (size_t k = 0; k < grid.size(); ++k) {
        const double phase = 2 * M_PI * rate * static_cast<double>(k) * 0.005;
        s += (grid[k] - mean) * std::sin(phase);
        c += (grid[k] - mean) * std::cos(phase);
    }
    const double depth = 2 * std::hypot(s, c) / static_cast<double>(grid.size());
    RecordProperty("rateHz", std::to_string(rate));
    RecordProperty("depthCents", std::to_string(depth));
    EXPECT_NEAR(rate, 5.0, 1.0);
    EXPECT_NEAR(depth, 50.0, 10.0);
}

}  // namespace
}  // namespace reviv
