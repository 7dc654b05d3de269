/*
 * Reads a Standard MIDI File into a list of notes timed in seconds. The bytes are parsed, every
 * tempo event from any track is gathered into one sorted tempo map, and then each note-on is
 * paired, within its own track, with the next note-off or note-on of the same channel and key.
 * Files whose division is zero or has its top bit set are refused. The notes come back in onset
 * order.
 */
#include "eval/NoteList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>

#include "testsupport/SmfParser.h"

namespace reviv::eval {
namespace {

struct TempoChange {
    uint32_t tick = 0;
    uint32_t usPerQuarter = 500000;
};

// Seconds at a tick through a sorted tempo map.
double secondsAt(uint32_t tick, const std::vector<TempoChange>& map, uint16_t division) {
    double seconds = 0;
    uint32_t lastTick = 0;
    uint32_t tempo = 500000;
    for (const TempoChange& change : map) {
        // A change at or after the tick adds no time. For example, with division 480 and no
        // changes, tick 960 gives 960 * 500000 / (1e6 * 480) = 1.0 s.
        if (change.tick >= tick) break;
        seconds += static_cast<double>(change.tick - lastTick) * tempo / (1e6 * division);
        lastTick = change.tick;
        tempo = change.usPerQuarter;
    }
    return seconds + static_cast<double>(tick - lastTick) * tempo / (1e6 * division);
}

}  // namespace

std::optional<std::vector<Note>> readMidiNotes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return notesFromSmf(bytes);
}

std::optional<std::vector<Note>> notesFromSmf(const std::vector<unsigned char>& bytes) {
    const test::ParsedFile file = test::parseSmf(bytes.data(), bytes.size());
    if (!file.ok || file.division == 0 || (file.division & 0x8000) != 0) return std::nullopt;

    std::vector<TempoChange> tempo;
    for (const auto& track : file.tracks) {
        for (const auto& e : track) {
            if (e.status == 0xFF && e.data1 == 0x51 && e.params.size() == 3) {
                // The three parameter bytes are the microseconds per quarter, most significant
                // first.
                tempo.push_back({e.tick, (uint32_t{e.params[0]} << 16) | (uint32_t{e.params[1]} << 8) | e.params[2]});
            }
        }
    }
    // Stable, so changes at one tick keep their file order and the later one wins.
    std::stable_sort(tempo.begin(), tempo.end(), [](auto a, auto b) { return a.tick < b.tick; });

    std::vector<Note> notes;
    for (const auto& track : file.tracks) {
        // Open note per channel and key: index into `notes`, or -1.
        std::map<int, std::size_t> open;
        for (const auto& e : track) {
            const int kind = e.status & 0xF0;
            if (kind != 0x80 && kind != 0x90) continue;
            // The channel goes above the key number, so one key on two channels stays two open
            // notes.
            const int key = ((e.status & 0x0F) << 8) | e.data1;
            const double t = secondsAt(e.tick, tempo, file.division);
            const bool on = kind == 0x90 && e.data2 != 0;
            // A later note-on of an open key, a note-off, or a note-on with velocity 0 ends the
            // open note at this time. A note that is never ended keeps its offset equal to its
            // onset.
            if (auto it = open.find(key); it != open.end()) {
                notes[it->second].offset = t;
                open.erase(it);
            }
            if (on) {
                open[key] = notes.size();
                notes.push_back({e.data1, t, t});
            }
        }
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.onset < b.onset; });
    return notes;
}

}  // namespace reviv::eval
