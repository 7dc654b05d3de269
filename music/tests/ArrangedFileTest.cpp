// Files of the recorder's shape rewritten with a tempo, bars, a grid and a key.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "GeneratedMelody.h"
#include "midi/RecordTemplate.h"
#include "music/ArrangedFile.h"
#include "music/GridDivision.h"
#include "testsupport/SmfBuilder.h"
#include "testsupport/SmfParser.h"

namespace reviv::music {
namespace {

using Bytes = std::vector<uint8_t>;

// The recorder's file: its template (120 ticks a quarter at 600000 us, 5 ms a
// tick) and a track of the notes, each with a bend of `cents` at its start
// when any note has one.
Bytes recordedFile(const std::vector<PlayedNote>& notes) {
    struct Timed {
        uint32_t tick;
        int order;
        std::vector<uint8_t> bytes;
    };
    std::vector<Timed> events;
    bool bent = false;
    for (const PlayedNote& n : notes) bent = bent || n.cents != 0;
    for (const PlayedNote& n : notes) {
        const auto on = static_cast<uint32_t>(std::lround(n.onset / 0.005));
        const auto off = static_cast<uint32_t>(std::lround(n.end / 0.005));
        if (bent) {
            const int value = 8192 + static_cast<int>(std::lround(n.cents / 200 * 8192));
            events.push_back({on, 0, {0xE0, static_cast<uint8_t>(value & 0x7F), static_cast<uint8_t>(value >> 7)}});
        }
        events.push_back({on, 1, {0x90, static_cast<uint8_t>(n.key), static_cast<uint8_t>(n.velocity)}});
        events.push_back({off, -1, {0x80, static_cast<uint8_t>(n.key), 0x40}});
    }
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    reviv::test::TrackBuilder track;
    track.event(0, {0xC0, 0x00});
    uint32_t previous = 0;
    for (const Timed& e : events) {
        track.event(e.tick - previous, {e.bytes[0], e.bytes[1], e.bytes[2]});
        previous = e.tick;
    }
    Bytes file(RecordTemplate.begin(), RecordTemplate.end());
    const Bytes body = track.end();
    Bytes chunk = reviv::test::smfChunk("MTrk", body);
    file.insert(file.end(), chunk.begin(), chunk.end());
    file[11] = 2;  // two tracks
    return file;
}

struct ReadNote {
    int key = 0;
    uint32_t onTick = 0, offTick = 0;
    double onset = 0, end = 0;
};

struct ReadFile {
    reviv::test::ParsedFile parsed;
    std::vector<ReadNote> notes;
    std::map<uint32_t, uint32_t> tempo;  // tick -> us per quarter
    std::vector<reviv::test::TrackEvent> meta;  // tempo, time and key signatures

    double seconds(uint32_t tick) const {
        double s = 0;
        uint32_t last = 0, us = 500000;
        for (const auto& [t, value] : tempo) {
            if (t >= tick) break;
            s += double(t - last) * us / (1e6 * parsed.division);
            last = t;
            us = value;
        }
        return s + double(tick - last) * us / (1e6 * parsed.division);
    }
};

ReadFile readBack(const Bytes& bytes) {
    ReadFile f;
    f.parsed = reviv::test::parseSmf(bytes);
    EXPECT_TRUE(f.parsed.ok);
    for (const auto& track : f.parsed.tracks)
        for (const auto& e : track)
            if (e.status == 0xFF && (e.data1 == 0x51 || e.data1 == 0x58 || e.data1 == 0x59)) {
                f.meta.push_back(e);
                if (e.data1 == 0x51) f.tempo[e.tick] = (e.params[0] << 16) | (e.params[1] << 8) | e.params[2];
            }
    for (const auto& track : f.parsed.tracks) {
        std::map<int, size_t> open;
        for (const auto& e : track) {
            const int kind = e.status & 0xF0;
            if (kind != 0x80 && kind != 0x90) continue;
            const bool on = kind == 0x90 && e.data2 != 0;
            if (auto it = open.find(e.data1); it != open.end()) {
                f.notes[it->second].offTick = e.tick;
                f.notes[it->second].end = f.seconds(e.tick);
                open.erase(it);
            }
            if (on) {
                open[e.data1] = f.notes.size();
                f.notes.push_back({e.data1, e.tick, e.tick, f.seconds(e.tick), 0});
            }
        }
        EXPECT_TRUE(open.empty());
    }
    return f;
}

// The tick of the first 4/4 bar: where the bars start.
uint32_t firstBar(const ReadFile& f) {
    for (const auto& e : f.meta)
        if (e.data1 == 0x58 && e.params[0] == 4 && e.params[1] == 2) return e.tick;
    ADD_FAILURE() << "no 4/4 time signature";
    return 0;
}

const test::RhythmCase Played{112, 1.37, 21, 0.012, 40};

TEST(ArrangedFile, KeepsTheNotesInSecondsAndPutsTheBarsOnTheBeats) {
    const Bytes file = recordedFile(test::rhythmicMelody(Played));
    const ReadFile before = readBack(file);
    Arrangement estimate;
    estimate.tempo = Choice::Estimate;
    const auto arranged = arrangeFile(file, estimate);
    ASSERT_TRUE(arranged);
    ASSERT_TRUE(arranged->report.bpm);
    EXPECT_NEAR(*arranged->report.bpm, Played.bpm, Played.bpm * 0.04);
    const ReadFile after = readBack(arranged->bytes);
    EXPECT_EQ(after.parsed.division % 4, 0);
    // The times stay: to the microsecond from the first bar line on, within a tick of the lead-in before it.
    const uint32_t bar = firstBar(after);
    const double leadTick = after.seconds(bar) / bar;
    ASSERT_EQ(after.notes.size(), before.notes.size());
    for (size_t k = 0; k < before.notes.size(); ++k) {
        EXPECT_EQ(after.notes[k].key, before.notes[k].key);
        EXPECT_NEAR(after.notes[k].onset, before.notes[k].onset, after.notes[k].onTick >= bar ? 1e-6 : leadTick);
        EXPECT_NEAR(after.notes[k].end, before.notes[k].end, after.notes[k].offTick >= bar ? 1e-6 : leadTick);
    }
    // Every bar line from the first falls on a played beat.
    const double beat = 60 / Played.bpm;
    for (uint32_t tick = bar; tick < after.notes.back().onTick; tick += 4 * after.parsed.division) {
        const double offset = std::remainder(after.seconds(tick) - Played.start, beat);
        EXPECT_LT(std::abs(offset), 0.03) << "bar at tick " << tick;
    }
    // The notes before the first bar are a pickup in a bar of their own.
    EXPECT_LT(after.seconds(bar), before.notes.front().onset + 4 * beat);

    // A tempo told is the file's beat.
    Arrangement told;
    told.tempo = Choice::Given;
    told.bpm = 90;
    const ReadFile given = readBack(arrangeFile(file, told)->bytes);
    EXPECT_EQ(given.tempo.rbegin()->second, 666667u);  // kept exactly; the times within a tick
    const double givenTick = 0.666667 / given.parsed.division;
    for (size_t k = 0; k < before.notes.size(); ++k)
        EXPECT_NEAR(given.notes[k].onset, before.notes[k].onset, givenTick);

    // Nothing asked: the same bytes.
    EXPECT_EQ(arrangeFile(file, Arrangement{})->bytes, file);
    EXPECT_FALSE(arrangeFile(Bytes{'M', 'T', 'h', 'd'}, estimate));
}

TEST(ArrangedFile, QuantizeMovesOnsetsAndEndsTowardTheGrid) {
    test::RhythmCase loose = Played;
    loose.jitter = 0.04;
    std::vector<PlayedNote> notes = test::rhythmicMelody(loose);
    notes.push_back({notes.back().end + 0.3, notes.back().end + 0.32, 60, 90, 0});  // shorter than any grid step
    const Bytes file = recordedFile(notes);
    Arrangement plain;
    plain.tempo = Choice::Estimate;
    const auto unquantized = arrangeFile(file, plain);
    const ReadFile before = readBack(unquantized->bytes);
    const uint32_t origin = firstBar(before);
    for (const char* gridName : {"1/8", "1/16T", "1/4"}) {
        for (const int strength : {100, 50, 0}) {
            SCOPED_TRACE(testing::Message() << gridName << " at " << strength << " %");
            Arrangement a = plain;
            a.quantizeStepsPerQuarter = *gridStepsPerQuarter(gridName);
            a.quantizeStrength = strength;
            const auto arranged = arrangeFile(file, a);
            ASSERT_TRUE(arranged);
            if (strength == 0) {
                EXPECT_EQ(arranged->bytes, unquantized->bytes);
                continue;
            }
            const ReadFile after = readBack(arranged->bytes);
            EXPECT_EQ(firstBar(after), origin);
            // The grid's points rounded to the tick (a triplet's step need not be whole ticks).
            const double step = static_cast<double>(after.parsed.division) / a.quantizeStepsPerQuarter;
            const auto distance = [&](uint32_t tick) {
                const double steps = std::round((static_cast<double>(tick) - origin) / step);
                return std::abs(static_cast<long long>(tick) - origin - std::llround(steps * step));
            };
            std::map<int, uint32_t> lastEnd;
            for (const ReadNote& n : after.notes) {
                EXPECT_GT(n.offTick, n.onTick) << "a note of no length at " << n.onTick;
                if (lastEnd.contains(n.key)) {
                    EXPECT_LE(lastEnd[n.key], n.onTick);
                }
                lastEnd[n.key] = n.offTick;
            }
            // Onsets on the grid, or halfway to it; nothing lost but notes that came to start together.
            EXPECT_LE(after.notes.size(), before.notes.size());
            EXPECT_GE(after.notes.size(), before.notes.size() * 3 / 4);
            if (strength == 100) {
                for (const ReadNote& n : after.notes) EXPECT_EQ(distance(n.onTick), 0) << "onset at " << n.onTick;
            } else {
                ASSERT_EQ(after.notes.size(), before.notes.size());
                for (size_t k = 0; k < after.notes.size(); ++k)
                    EXPECT_LE(distance(after.notes[k].onTick), distance(before.notes[k].onTick) / 2 + 1);
            }
        }
    }
}

TEST(ArrangedFile, WritesTheKeyAndKeepsNotesInTheScale) {
    // E minor, with an F (leaning up: F#), an A# (no lean: A) and a C# leaning down (C).
    std::vector<PlayedNote> notes = test::tuneInKey(4, true, 5);
    const size_t odd[] = {5, 9, 14};
    notes[odd[0]].key = 65, notes[odd[0]].cents = 35;
    notes[odd[1]].key = 70;
    notes[odd[2]].key = 61, notes[odd[2]].cents = -25;
    for (PlayedNote& n : notes)
        if (n.cents == 0) n.cents = 0.5;  // a note sung in tune, the bends written
    notes[odd[1]].cents = 0;
    Arrangement a;
    a.key = Choice::Estimate;
    a.scale = Choice::Estimate;
    const auto arranged = arrangeFile(recordedFile(notes), a);
    ASSERT_TRUE(arranged);
    ASSERT_TRUE(arranged->report.key);
    EXPECT_EQ(arranged->report.key->name(), "Em");
    EXPECT_EQ(arranged->report.notesMoved, 3);
    const ReadFile after = readBack(arranged->bytes);
    EXPECT_EQ(after.parsed.division, 120);  // the tempo was not asked for: the ticks stay
    int keySignatures = 0;
    for (const auto& e : after.meta) {
        if (e.data1 != 0x59) continue;
        ++keySignatures;
        EXPECT_EQ(e.params, (std::vector<uint8_t>{1, 1}));  // one sharp, minor
    }
    EXPECT_EQ(keySignatures, 1);
    ASSERT_EQ(after.notes.size(), notes.size());
    for (size_t k = 0; k < notes.size(); ++k) {
        int expected = notes[k].key;
        if (k == odd[0]) expected = 66;
        if (k == odd[1]) expected = 69;
        if (k == odd[2]) expected = 60;
        EXPECT_EQ(after.notes[k].key, expected) << "note " << k;
    }

    // A key told is written as told; without a scale no note moves.
    Arrangement told;
    told.key = Choice::Given;
    told.givenKey = *parseKey("Gb");
    const auto toldFile = arrangeFile(recordedFile(notes), told);
    EXPECT_EQ(toldFile->report.notesMoved, 0);
    for (const auto& e : readBack(toldFile->bytes).meta)
        if (e.data1 == 0x59) {
            EXPECT_EQ(e.params, (std::vector<uint8_t>{0xFA, 0}));
        }
}

}  // namespace
}  // namespace reviv::music
