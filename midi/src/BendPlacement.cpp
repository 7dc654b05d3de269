/*
 * Turns a take's recorded pitch bends into track events that fit among its sorted note events.
 * Each recorded bend holds in its level field the key it was sent for. place restates it against
 * the key the track last started on that channel, drops bends that change nothing and recentres a
 * bent channel at each note-on. It returns only the bend events, and the caller merges and sorts
 * them in.
 */
#include "midi/BendPlacement.h"

#include <array>

#include "midi/PitchBendWords.h"

namespace reviv {

namespace {

// Per-channel state while walking the take; a bend on a channel whose key is still -1 has no note
// to refer to and is dropped.
struct Channels {
    std::array<int, 16> key;         // the track's latest note-on key, -1 before the first
    std::array<uint32_t, 16> value;  // the bend in force
    Channels() {
        key.fill(-1);
        value.fill(BendCentre);
    }
};

}  // namespace

std::vector<RecordedEvent> BendPlacement::place(const RecordedEvent* notes, std::size_t noteCount,
                                                const RecordedEvent* bends, std::size_t bendCount,
                                                int rangeSemitones) {
    std::vector<RecordedEvent> out;
    out.reserve(bendCount + noteCount / 2);
    Channels channels;
    // Bend steps to cents: with a range of 2 semitones one step is 200 / 8192, about 0.0244 cents.
    const double centsPerStep = 100.0 * rangeSemitones / 8192.0;
    const auto emit = [&](const RecordedEvent& bend, uint32_t time) {
        const int channel = bendChannelOf(bend.message);
        const int trackKey = channels.key[static_cast<std::size_t>(channel)];
        if (trackKey < 0) return;
        const double sentCents = (static_cast<double>(bendValueOf(bend.message)) - BendCentre) * centsPerStep;
        // Moves the bend from the key it was sent for to the track's key: 4096 steps up (100 cents
        // at range 2), sent for key 60 while the track's key is 61, gives 0 cents.
        const double cents = sentCents + 100.0 * (static_cast<int>(bend.level) - trackKey);
        const uint32_t value = bendValueFor(static_cast<float>(cents), rangeSemitones);
        uint32_t& inForce = channels.value[static_cast<std::size_t>(channel)];
        if (value == inForce) return;
        inForce = value;
        out.push_back({time, pitchBendWord(channel, value), 0.0f});
    };
    std::size_t b = 0;
    for (std::size_t k = 0; k < noteCount; ++k) {
        const RecordedEvent& n = notes[k];
        // Bends and note events are both in time order, so one pass merges them; bends before any
        // event, note-offs included, go out at their own times.
        for (; b < bendCount && bends[b].time < n.time; ++b) emit(bends[b], bends[b].time);
        if ((n.message & 0xF0) != 0x90) continue;
        const int channel = static_cast<int>(n.message & 0x0F);
        uint32_t& inForce = channels.value[static_cast<std::size_t>(channel)];
        if (inForce != BendCentre) {
            inForce = BendCentre;
            out.push_back({n.time, pitchBendWord(channel, BendCentre), 0.0f});
        }
        channels.key[static_cast<std::size_t>(channel)] = static_cast<int>((n.message >> 8) & 0x7F);
        // A bend at the note-on's very time belongs to the new note: one sample
        // later, so that the track does not sort it before the note-on.
        for (; b < bendCount && bends[b].time == n.time && bendChannelOf(bends[b].message) == channel; ++b)
            emit(bends[b], n.time + 1);
    }
    // Bends after the last note event keep their times.
    for (; b < bendCount; ++b) emit(bends[b], bends[b].time);
    return out;
}

}  // namespace reviv
