/*
 * Rewrites a Standard MIDI File of format 0 or 1 according to an Arrangement. readSmf parses every
 * track into Events with running status resolved, TempoMap turns their ticks into seconds, and
 * notesOf pairs each note-on with its end and averages the pitch bend it sounded with. arrangeFile
 * then picks a new tempo map with timingOf and moves every event onto its ticks. It can also move
 * out-of-scale notes and quantize onsets and ends, and it adds tempo, time-signature and
 * key-signature events to the first track. Events are removed only by setting drop, so the track
 * indices held in NoteRef stay valid until writeSmf sorts and serializes each track.
 */
#include "music/ArrangedFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "midi/VarLen.h"
#include "music/GridDivision.h"
#include "music/KeyEstimator.h"
#include "music/TempoEstimator.h"

namespace reviv::music {
namespace {

// General MIDI's drum channel counted from zero. Its notes are left out of key estimation and
// scale moves, but they still take part in tempo estimation and quantizing.
constexpr int DrumChannel = 9;
// The SMF default of 500000 microseconds a quarter note (120 bpm), in force until a file's first
// tempo event.
constexpr uint32_t DefaultTempo = 500000;

struct Event {
    long long tick = 0;     // as read
    // Set for every event in arrangeFile before writing; writeSmf orders and spaces events by it
    // alone.
    long long newTick = 0;  // as written
    std::vector<uint8_t> raw;  // status (running status resolved), data; meta and sysex with their lengths
    bool drop = false;
    // meta() sets 1, so at an equal new tick the events added by arrangeFile sort after those read
    // from the file.
    int group = 0;  // at one tick: the events read first, then those added

    uint8_t status() const { return raw[0]; }
    bool isMeta(uint8_t type) const { return raw[0] == 0xFF && raw.size() > 1 && raw[1] == type; }
    int channel() const { return raw[0] & 0x0F; }
    // A note-on with velocity 0 counts as a release, so at an equal tick and group writeSmf puts
    // it before a new strike.
    bool isNoteOff() const {
        return (raw[0] & 0xF0) == 0x80 || ((raw[0] & 0xF0) == 0x90 && raw.size() == 3 && raw[2] == 0);
    }
};

using Track = std::vector<Event>;

struct Reader {
    std::span<const uint8_t> bytes;
    size_t pos = 0;

    // Written as a subtraction so that a large n cannot wrap pos + n; also false once pos has run
    // past the data.
    bool has(size_t n) const { return pos <= bytes.size() && bytes.size() - pos >= n; }
    // Big-endian read of n bytes with no bounds check of its own; the callers check has first.
    uint32_t be(size_t n) {
        uint32_t v = 0;
        for (size_t k = 0; k < n; ++k) v = (v << 8) | bytes[pos++];
        return v;
    }
    // A variable-length quantity of at most four bytes, seven bits each, with the high bit set on
    // all but the last: 0x81 0x00 gives 128. Nothing if it runs to end or the fourth byte still
    // has the high bit set.
    std::optional<uint32_t> varLen(size_t end) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            if (pos >= end) return std::nullopt;
            const uint8_t b = bytes[pos++];
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return v;
        }
        return std::nullopt;
    }
};

// Parses the events from pos to end, summing the deltas into ticks; a truncated or malformed event
// gives nothing, so one bad track fails the whole file.
std::optional<Track> readTrack(Reader& r, size_t end) {
    Track track;
    long long tick = 0;
    uint8_t running = 0;
    while (r.pos < end) {
        const auto delta = r.varLen(end);
        if (!delta || r.pos >= end) return std::nullopt;
        tick += *delta;
        Event e;
        e.tick = tick;
        const uint8_t first = r.bytes[r.pos];
        // Meta (0xFF, type, length, data) and sysex (0xF0 or 0xF7, length, data) are kept whole,
        // prefix and length included, so they are written back byte for byte.
        if (first == 0xFF || first == 0xF0 || first == 0xF7) {
            const size_t start = r.pos++;
            if (first == 0xFF) {
                if (r.pos >= end) return std::nullopt;
                ++r.pos;
            }
            const auto length = r.varLen(end);
            if (!length || end - r.pos < *length) return std::nullopt;
            r.pos += *length;
            e.raw.assign(r.bytes.begin() + static_cast<long>(start), r.bytes.begin() + static_cast<long>(r.pos));
            // Sysex clears running status, so a data byte right after it fails the status check
            // below.
            if (first != 0xFF) running = 0;
        } else {
            uint8_t status = running;
            if (first & 0x80) {
                // The remaining system status bytes are not accepted here.
                if (first >= 0xF0) return std::nullopt;
                status = first;
                ++r.pos;
            }
            // A data byte with no earlier status cannot be read.
            if (status == 0) return std::nullopt;
            running = status;
            // 0xC0 to 0xDF (program change and channel pressure) carry one data byte; every other
            // channel message carries two.
            const size_t count = (status & 0xE0) == 0xC0 ? 1 : 2;
            if (end - r.pos < count) return std::nullopt;
            e.raw.push_back(status);
            // The status is stored explicitly and the data bytes are masked to seven bits, so each
            // event stands alone when tracks are re-sorted and written.
            for (size_t k = 0; k < count; ++k) e.raw.push_back(r.bytes[r.pos++] & 0x7F);
        }
        track.push_back(std::move(e));
    }
    return track;
}

struct Smf {
    uint16_t format = 1;
    uint16_t division = 120;
    std::vector<Track> tracks;
};

// Reads the header, then the number of track chunks it announces; chunks of other types are
// skipped without counting toward that number.
std::optional<Smf> readSmf(std::span<const uint8_t> bytes) {
    Reader r{bytes};
    if (!r.has(14) || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "MThd") return std::nullopt;
    r.pos = 4;
    const uint32_t headerLength = r.be(4);
    if (headerLength < 6 || !r.has(headerLength)) return std::nullopt;
    Smf smf;
    smf.format = static_cast<uint16_t>(r.be(2));
    const uint32_t count = r.be(2);
    smf.division = static_cast<uint16_t>(r.be(2));
    // Only ticks-per-quarter divisions (top bit clear, nonzero) and formats 0 and 1 are read;
    // SMPTE timing and format 2 give nothing.
    if (smf.division == 0 || (smf.division & 0x8000) != 0 || smf.format > 1) return std::nullopt;
    // Jumps over any header bytes beyond the six read, as a longer header allows.
    r.pos = 8 + headerLength;
    for (uint32_t t = 0; t < count; ++t) {
        if (!r.has(8)) return std::nullopt;
        const bool isTrack = std::string_view(reinterpret_cast<const char*>(bytes.data() + r.pos), 4) == "MTrk";
        r.pos += 4;
        const uint32_t length = r.be(4);
        if (!r.has(length)) return std::nullopt;
        if (!isTrack) {
            r.pos += length;
            // Undoes the loop's increment so that a skipped chunk does not use up a track. From 0
            // the unsigned t wraps, and the ++ brings it back.
            --t;
            continue;
        }
        auto track = readTrack(r, r.pos + length);
        if (!track) return std::nullopt;
        smf.tracks.push_back(std::move(*track));
    }
    return smf;
}

// Ticks to seconds through the file's tempo map.
class TempoMap {
public:
    // Gathers the three-byte tempo events of every track. The stable sort keeps file order among
    // events at one tick, so the last of them is the one in force after that tick.
    TempoMap(const Smf& smf) : division_(smf.division) {
        for (const Track& track : smf.tracks) {
            for (const Event& e : track) {
                if (e.isMeta(0x51) && e.raw.size() == 6)
                    changes_.push_back({e.tick, (uint32_t{e.raw[3]} << 16) | (uint32_t{e.raw[4]} << 8) | e.raw[5]});
            }
        }
        std::stable_sort(changes_.begin(), changes_.end(), [](auto a, auto b) { return a.tick < b.tick; });
    }
    // Sums each span at the tempo in force for it: with division 480 and no tempo events, tick 960
    // is 960 × 500000 / (1e6 × 480) = 1.0 s. A change at the tick itself adds no span, so the loop
    // stops there.
    double seconds(long long tick) const {
        double s = 0;
        long long last = 0;
        uint32_t tempo = DefaultTempo;
        for (const Change& c : changes_) {
            if (c.tick >= tick) break;
            s += static_cast<double>(c.tick - last) * tempo / (1e6 * division_);
            last = c.tick;
            tempo = c.us;
        }
        return s + static_cast<double>(tick - last) * tempo / (1e6 * division_);
    }
    // The microseconds every tick of the file lasts a whole number of, or 0
    // when some tick is no whole number of them.
    long long unitUs() const {
        // Division 100 with tempi 500000 and 400000 gives ticks of 5000 and 4000 µs, so the unit
        // is 1000. Division 480 at 500000 gives 0. The default tempo counts only when no tempo is
        // set at tick 0.
        long long unit = 0;
        const bool tempoAtStart = !changes_.empty() && changes_[0].tick == 0;
        std::vector<uint32_t> tempi;
        if (!tempoAtStart) tempi.push_back(DefaultTempo);
        for (const Change& c : changes_) tempi.push_back(c.us);
        for (const uint32_t us : tempi) {
            if (us % division_ != 0) return 0;
            unit = std::gcd(unit, static_cast<long long>(us / division_));
        }
        return unit;
    }
    // The tempo at tick 0, which placeBeats uses when the estimate finds no pulse.
    double firstBpm() const {
        const uint32_t us = !changes_.empty() && changes_[0].tick == 0 ? changes_[0].us : DefaultTempo;
        return 60e6 / us;
    }

private:
    struct Change {
        long long tick;
        uint32_t us;
    };
    uint16_t division_;
    std::vector<Change> changes_;
};

// The new tempo map: a lead-in of `leadTicks` at `leadUs` a quarter note,
// `leadSpanUs` long, then the beat.
struct NewTiming {
    int division = 480;
    long long leadUs = 0;
    long long leadTicks = 0;
    long long leadSpanUs = 0;
    long long beatUs = 0;
    // The lead-in's length in sixteenths of the lead-in tempo; the pickup the time signatures show
    // comes from it.
    int leadSixteenths = 0;

    // Before the lead-in ends, ticks run at leadUs a quarter; after it, at beatUs counted from
    // leadTicks. With division 25000, leadUs 520000, leadSpanUs 1300000, leadTicks 62500 and
    // beatUs 500000, 0.65 s gives 31250 and 2.3 s gives 62500 + 50000 = 112500.
    long long tickAt(double seconds) const {
        const double us = seconds * 1e6;
        if (us < static_cast<double>(leadSpanUs) - 0.5)
            return std::llround(us * division / static_cast<double>(leadUs));
        return leadTicks + std::llround((us - static_cast<double>(leadSpanUs)) * division / static_cast<double>(beatUs));
    }
};

// The division field keeps 15 bits, because the top bit marks SMPTE; 32764 is the largest multiple
// of 4 below 32768.
constexpr long long MaxDivision = 32764;  // a multiple of 4 in 15 bits
constexpr long long FallbackDivision = 3840;
// A tempo event holds its microseconds in three bytes.
constexpr long long MaxTempoUs = 0xFFFFFF;

// All divisors in ascending order, found by trial, so timingOf takes the smallest tick that works.
std::vector<long long> divisorsOf(long long n) {
    std::vector<long long> out;
    for (long long d = 1; d <= n; ++d)
        if (n % d == 0) out.push_back(d);
    return out;
}

// The division and tick: when the file's ticks are whole microseconds, a new
// tick that divides them keeps every time after the lead-in exact; a tempo
// told is kept exactly, the estimate rounded to such a tick.
NewTiming timingOf(const BeatGrid& grid, long long unit, std::optional<long long> givenUs) {
    const double period = grid.period();
    NewTiming t;
    long long tick = 0;  // microseconds; 0 when no exact tick was found
    // A multiple of 4 so that a sixteenth is a whole number of ticks, which leadTicks = k ×
    // division / 4 needs.
    const auto fits = [](long long division) { return division >= 4 && division <= MaxDivision && division % 4 == 0; };
    const std::vector<long long> divisors = unit > 0 ? divisorsOf(unit) : std::vector<long long>{};
    if (givenUs) {
        t.beatUs = *givenUs;
        // Takes the smallest tick that divides both the unit and the given beat and also gives a
        // fitting division. Unit 5000 and beat 500000 try 1, 2, 4, 5, 8 and 10, whose divisions
        // (500000 down to 50000) are too large, and take 20, giving division 25000.
        for (const long long q : divisors) {
            if (*givenUs % q == 0 && fits(*givenUs / q)) {
                tick = q;
                break;
            }
        }
        // Without such a tick the given beat is still written exactly, at 3840 ticks a quarter.
        t.division = static_cast<int>(tick != 0 ? *givenUs / tick : FallbackDivision);
    } else {
        // Rounds the estimated beat to a multiple of 4q microseconds: a 0.5 s beat with q = 20
        // gives division 4 × round(500000 / 80) = 25000 and beatUs 500000. The product must also
        // fit the tempo field.
        for (const long long q : divisors) {
            const long long division = 4 * std::llround(period * 1e6 / static_cast<double>(4 * q));
            if (fits(division) && division * q <= MaxTempoUs) {
                tick = q;
                t.division = static_cast<int>(division);
                t.beatUs = division * q;
                break;
            }
        }
        // With no exact tick, the beat is rounded to whole microseconds and clamped to the tempo
        // field.
        if (tick == 0) {
            t.division = static_cast<int>(FallbackDivision);
            t.beatUs = std::clamp<long long>(std::llround(period * 1e6), 1, MaxTempoUs);
        }
    }
    // The first bar line an eighth of a beat or more into the take, so that
    // the lead-in is at least a sixteenth of about the beat's length; its
    // length a whole number of ticks of the beat and of quarter notes of the
    // lead-in's tempo.
    const double bar = grid.barAtOrAfter(period / 8) * 1e6;
    // k is the bar's offset in sixteenths of the beat, at least one: a bar at 1.3 s with a 500000
    // µs beat gives round(10.4) = 10.
    const long long k = std::max<long long>(1, std::llround(4 * bar / static_cast<double>(t.beatUs)));
    // span must be a multiple of k / gcd(k, 4) for leadUs = 4 × span / k to come out whole; with k
    // = 10 that is 5.
    const long long perSixteenths = k / std::gcd(k, 4LL);
    // span is also a multiple of the tick, so the lead-in ends on a tick of the file and later
    // times stay exact.
    const long long step = std::lcm(std::max<long long>(tick, 1), perSixteenths);
    // The bar's time rounded to that step, never below one step: with step 20, 1300000 µs stays
    // 1300000, so leadUs = 4 × 1300000 / 10 = 520000.
    const long long span = std::max<long long>(step, step * std::llround(bar / static_cast<double>(step)));
    t.leadSixteenths = static_cast<int>(k);
    t.leadSpanUs = span;
    t.leadUs = std::clamp<long long>(4 * span / k, 1, MaxTempoUs);
    // Whole because the division is a multiple of 4: 10 × 25000 / 4 = 62500.
    t.leadTicks = k * t.division / 4;
    return t;
}

// Events built here are new, so tick and newTick match, and group 1 puts them after the file's own
// events at that tick.
Event meta(long long tick, std::initializer_list<uint8_t> bytes) {
    Event e;
    e.tick = e.newTick = tick;
    e.raw.assign(bytes);
    e.group = 1;
    return e;
}

Event tempoEvent(long long tick, uint32_t us) {
    return meta(tick, {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                       static_cast<uint8_t>(us)});
}

Event timeSignature(long long tick, int numerator, int denominatorPower) {
    // 96 >> 2 = 24 clocks for a quarter and 96 >> 4 = 6 for a sixteenth; the last byte gives eight
    // 32nd notes a quarter.
    const int clocks = 96 >> denominatorPower;  // MIDI clocks per beat of this denominator
    return meta(tick, {0xFF, 0x58, 0x04, static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominatorPower),
                       static_cast<uint8_t>(clocks), 0x08});
}

// One sounded note: on and off are indices into tracks[track]. off is empty when the note was
// ended only by a new strike of its key or by the end of the track.
struct NoteRef {
    size_t track = 0;
    size_t on = 0;
    std::optional<size_t> off;
    int channel = 0;
    PlayedNote played;
    long long mappedOn = 0;  // the onset's new tick before quantizing
};

// Walks each track in order with fresh per-channel state: bend range 2 semitones, bend centred at
// 8192 and no RPN chosen. Notes therefore come out by track and, within a track, by onset tick.
std::vector<NoteRef> notesOf(const Smf& smf, const TempoMap& map) {
    std::vector<NoteRef> notes;
    for (size_t t = 0; t < smf.tracks.size(); ++t) {
        const Track& track = smf.tracks[t];
        std::map<int, size_t> open;                 // channel and key -> note
        std::array<int, 16> bendRange{};            // semitones
        bendRange.fill(2);
        std::array<std::array<int, 2>, 16> rpn{};   // the chosen parameter, 127 none
        for (auto& r : rpn) r = {127, 127};
        std::array<int, 16> bend{};
        bend.fill(8192);
        // Per open note: the sum and count of the bends it sounded with.
        std::map<size_t, std::pair<double, int>> bendSums;
        // Ends the note at tick and sets its cents to the mean of the bends summed for it. The
        // entry is then erased so that later bends stop counting toward it.
        const auto closeNote = [&](size_t index, long long tick, std::optional<size_t> off) {
            NoteRef& n = notes[index];
            n.played.end = map.seconds(tick);
            n.off = off;
            const auto [sum, count] = bendSums[index];
            n.played.cents = count > 0 ? sum / count : 0;
            bendSums.erase(index);
        };
        for (size_t k = 0; k < track.size(); ++k) {
            const Event& e = track[k];
            const int kind = e.status() & 0xF0;
            const int ch = e.channel();
            if (kind == 0xB0) {
                // Controllers 101 and 100 choose the RPN. Data entry (6) while RPN 0/0 is chosen
                // sets the bend range in semitones, at least 1.
                if (e.raw[1] == 101) rpn[static_cast<size_t>(ch)][0] = e.raw[2];
                if (e.raw[1] == 100) rpn[static_cast<size_t>(ch)][1] = e.raw[2];
                if (e.raw[1] == 6 && rpn[static_cast<size_t>(ch)][0] == 0 && rpn[static_cast<size_t>(ch)][1] == 0)
                    bendRange[static_cast<size_t>(ch)] = std::max(1, static_cast<int>(e.raw[2]));
                continue;
            }
            if (kind == 0xE0) {
                // A 14-bit bend, low seven bits first, centred at 8192: 12288 with range 2 is 4096
                // / 8192 × 2 × 100 = 100 cents. Every note sounding on the channel adds it to its
                // mean.
                bend[static_cast<size_t>(ch)] = e.raw[1] | (e.raw[2] << 7);
                const double cents = (bend[static_cast<size_t>(ch)] - 8192) / 8192.0 *
                                     bendRange[static_cast<size_t>(ch)] * 100;
                for (auto& [index, sum] : bendSums) {
                    if (notes[index].channel == ch) {
                        sum.first += cents;
                        ++sum.second;
                    }
                }
                continue;
            }
            if (kind != 0x80 && kind != 0x90) continue;
            // Channel and key packed into one key of the open map.
            const int id = (ch << 8) | e.raw[1];
            const bool on = kind == 0x90 && e.raw[2] != 0;
            // Any note-on or note-off for a sounding key ends it; a note-on ends it without an off
            // event of its own.
            if (auto it = open.find(id); it != open.end()) {
                closeNote(it->second, e.tick, on ? std::nullopt : std::optional<size_t>(k));
                open.erase(it);
            }
            if (!on) continue;
            NoteRef n;
            n.track = t;
            n.on = k;
            n.channel = ch;
            n.played.onset = n.played.end = map.seconds(e.tick);
            n.played.key = e.raw[1];
            n.played.velocity = e.raw[2];
            open[id] = notes.size();
            const double cents = (bend[static_cast<size_t>(ch)] - 8192) / 8192.0 * bendRange[static_cast<size_t>(ch)] * 100;
            // A note's first sample is the bend already in force, so a note never bent gets 0
            // cents.
            bendSums[notes.size()] = {cents, 1};
            notes.push_back(n);
        }
        // Notes still open end at the track's last event.
        const long long last = track.empty() ? 0 : track.back().tick;
        for (const auto& [id, index] : open) closeNote(index, last, std::nullopt);
    }
    return notes;
}

// Drum notes are left out; this list feeds only key estimation.
std::vector<PlayedNote> pitched(const std::vector<NoteRef>& notes) {
    std::vector<PlayedNote> out;
    for (const NoteRef& n : notes)
        if (n.channel != DrumChannel) out.push_back(n.played);
    return out;
}

void putBe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// Changes the tracks in place: it erases dropped events and every end-of-track event, sorts the
// rest, and writes each track with deltas taken from newTick, followed by one new end-of-track.
std::vector<uint8_t> writeSmf(uint16_t format, uint16_t division, std::vector<Track>& tracks) {
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    putBe(out, format, 2);
    putBe(out, static_cast<uint32_t>(tracks.size()), 2);
    putBe(out, division, 2);
    for (Track& track : tracks) {
        std::erase_if(track, [](const Event& e) { return e.drop || e.isMeta(0x2F); });
        // Stable, so the file's event order holds within one tick, group and release order.
        std::stable_sort(track.begin(), track.end(), [](const Event& a, const Event& b) {
            if (a.newTick != b.newTick) return a.newTick < b.newTick;
            if (a.group != b.group) return a.group < b.group;
            return a.isNoteOff() && !b.isNoteOff();  // a key released before it is struck again
        });
        std::vector<uint8_t> body;
        long long previous = 0;
        for (const Event& e : track) {
            writeVarLen(static_cast<uint32_t>(e.newTick - previous), body);
            body.insert(body.end(), e.raw.begin(), e.raw.end());
            previous = e.newTick;
        }
        // Delta 0, meta 0x2F, length 0: the end-of-track event at the tick of the last event.
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        putBe(out, static_cast<uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// Two notes of one key and channel never overlap: the earlier ends where the
// later starts, and two starting together are one.
void separateNotes(std::vector<NoteRef>& notes, std::vector<Track>& tracks) {
    // Grouped by track, channel and the key now in the note-on, so a note moved into a key joins
    // that key's notes.
    std::map<std::tuple<size_t, int, int>, std::vector<size_t>> byKey;
    for (size_t i = 0; i < notes.size(); ++i) {
        const NoteRef& n = notes[i];
        byKey[{n.track, n.channel, tracks[n.track][n.on].raw[1]}].push_back(i);
    }
    for (auto& [id, list] : byKey) {
        Track& track = tracks[std::get<0>(id)];
        // Ordered by new onset; the sort is stable, so at equal onsets the note read first is
        // kept.
        std::stable_sort(list.begin(), list.end(),
                         [&](size_t a, size_t b) { return track[notes[a].on].newTick < track[notes[b].on].newTick; });
        NoteRef* kept = &notes[list[0]];
        for (size_t k = 1; k < list.size(); ++k) {
            NoteRef& b = notes[list[k]];
            const long long bOn = track[b.on].newTick;
            // Same onset: the later note's events are dropped, and the kept note ends at the later
            // of the two note-offs.
            if (track[kept->on].newTick == bOn) {
                // One note from both, to the later end.
                track[b.on].drop = true;
                if (b.off) {
                    track[*b.off].drop = true;
                    if (kept->off) track[*kept->off].newTick = std::max(track[*kept->off].newTick, track[*b.off].newTick);
                }
                continue;
            }
            // Overlap: the kept note's off is pulled back to b's onset, and writeSmf then puts
            // that release before the strike.
            if (kept->off && track[*kept->off].newTick > bOn) track[*kept->off].newTick = bOn;
            kept = &b;
        }
    }
}

}  // namespace

// Nothing when the file can't be read; otherwise the new bytes and a report of tempo, key and
// notes moved.
std::optional<ArrangedFile> arrangeFile(std::span<const uint8_t> file, const Arrangement& arrangement) {
    auto smf = readSmf(file);
    if (!smf) return std::nullopt;
    ArrangedFile result;
    // With nothing to change, the input is returned byte for byte.
    if (!arrangement.any()) {
        result.bytes.assign(file.begin(), file.end());
        return result;
    }
    // A file with no track still gets one to hold the new meta events.
    if (smf->tracks.empty()) smf->tracks.emplace_back();
    const TempoMap map(*smf);
    std::vector<NoteRef> notes = notesOf(*smf, map);
    const std::vector<PlayedNote> played = pitched(notes);

    // The tempo, and with it the time of every tick.
    Choice tempo = arrangement.tempo;
    // Quantizing needs a beat grid, so keeping the tempo while quantizing is on estimates one.
    if (tempo == Choice::Keep && arrangement.quantizeStepsPerQuarter != 0) tempo = Choice::Estimate;
    std::optional<NewTiming> timing;
    if (tempo != Choice::Keep) {
        std::vector<PlayedNote> all;
        // Drum notes count here, unlike for the key.
        for (const NoteRef& n : notes) all.push_back(n.played);
        std::optional<BeatGrid> grid;
        if (tempo == Choice::Estimate) grid = estimateBeatGrid(all);
        // A given tempo, or an estimate that found no pulse, places beats at the given tempo or at
        // the file's opening tempo.
        if (!grid) grid = placeBeats(all, tempo == Choice::Given ? arrangement.bpm : map.firstBpm());
        std::optional<long long> givenUs;
        // The given bpm as whole microseconds a quarter, clamped to the tempo field: 120 gives
        // 500000.
        if (tempo == Choice::Given) givenUs = std::clamp<long long>(std::llround(60e6 / arrangement.bpm), 1, MaxTempoUs);
        timing = timingOf(*grid, map.unitUs(), givenUs);
        // The reported tempo is the beat as written: 60e6 / 500000 = 120.
        result.report.bpm = 60e6 / timing->beatUs;
    }
    for (Track& track : smf->tracks) {
        for (Event& e : track) {
            // Each event's time in seconds under the old tempo map becomes a tick under the new
            // one. The old tempo and time-signature events are dropped because new ones replace
            // them.
            e.newTick = timing ? timing->tickAt(map.seconds(e.tick)) : e.tick;
            if (timing && (e.isMeta(0x51) || e.isMeta(0x58))) e.drop = true;
        }
    }
    // Onsets before quantizing, kept so that bends can later move by as much as their note.
    for (NoteRef& n : notes) n.mappedOn = smf->tracks[n.track][n.on].newTick;

    // The key, and the notes kept in a scale.
    std::optional<MusicalKey> key;
    // A given key is used as it is. An estimate is made when one is asked for, or when the scale
    // is to be estimated and no key was given.
    if (arrangement.key == Choice::Given) key = arrangement.givenKey;
    if (arrangement.key == Choice::Estimate || (arrangement.scale == Choice::Estimate && !key)) key = estimateKey(played);
    std::optional<MusicalKey> scale;
    if (arrangement.scale == Choice::Given) scale = arrangement.scaleKey;
    // An estimated scale is the scale of the key, whether given or estimated.
    if (arrangement.scale == Choice::Estimate) scale = key;
    bool moved = false;
    if (scale) {
        for (NoteRef& n : notes) {
            // A note ended only by the next strike of its key has no end of its own to move with it.
            if (n.channel == DrumChannel || !n.off) continue;
            // keepInScale returns the key or a neighbouring semitone, so every move is by one
            // semitone at most.
            const int kept = keepInScale(n.played.key, n.played.cents, *scale);
            if (kept == n.played.key) continue;
            n.played.key = kept;
            // The note-on and its note-off share the new key, so the off still releases the note
            // it belongs to.
            smf->tracks[n.track][n.on].raw[1] = static_cast<uint8_t>(kept);
            if (n.off) smf->tracks[n.track][*n.off].raw[1] = static_cast<uint8_t>(kept);
            ++result.report.notesMoved;
            moved = true;
        }
    }

    // Onsets and ends toward the grid, counted from the first bar line.
    const int strength = std::clamp(arrangement.quantizeStrength, 0, 100);
    if (arrangement.quantizeStepsPerQuarter != 0 && timing && strength > 0) {
        // The grid step in ticks: division 25000 at four steps a quarter is 6250.
        const double step = static_cast<double>(timing->division) / arrangement.quantizeStepsPerQuarter;
        // Counted from the first bar line, so the lead-in's pickup does not shift the grid.
        const long long origin = timing->leadTicks;
        for (NoteRef& n : notes) {
            Track& track = smf->tracks[n.track];
            Event& on = track[n.on];
            // A grid line before the start would give a negative tick, so onsets are held at 0.
            on.newTick = std::max(0LL, quantizeTick(on.newTick, origin, step, strength));
            if (!n.off) continue;
            Event& off = track[*n.off];
            off.newTick = quantizeTick(off.newTick, origin, step, strength);
            // An end quantized onto or before its onset gets a length of strength percent of a
            // step, at least one tick: a step of 6250 at 50 gives 3125.
            if (off.newTick <= on.newTick)
                off.newTick = on.newTick + std::max(1LL, std::llround(static_cast<double>(step) * strength / 100.0));
        }
        // A bend moves with the note of its channel sounding or starting at
        // it, and never past the next note's start.
        for (size_t t = 0; t < smf->tracks.size(); ++t) {
            Track& track = smf->tracks[t];
            // This track's notes per channel, in the onset order notesOf made them, which the
            // upper_bound below needs.
            std::array<std::vector<const NoteRef*>, 16> byChannel;
            for (const NoteRef& n : notes)
                if (n.track == t) byChannel[static_cast<size_t>(n.channel)].push_back(&n);
            for (Event& e : track) {
                if ((e.status() & 0xF0) != 0xE0) continue;
                const auto& list = byChannel[static_cast<size_t>(e.channel())];
                // next is the first note on the channel that starts after the bend's original
                // tick, and the note before it is the one the bend moves with. A bend before a
                // channel's first note stays where the tempo mapping put it.
                auto next = std::upper_bound(list.begin(), list.end(), e.tick,
                                             [&](long long tick, const NoteRef* n) { return tick < track[n->on].tick; });
                if (next == list.begin()) continue;
                const NoteRef* anchor = *(next - 1);
                // The bend shifts by as much as its note's onset was quantized.
                e.newTick = std::max(0LL, e.newTick + track[anchor->on].newTick - anchor->mappedOn);
                // Capped at the next note's new onset, so a bend never lands inside the following
                // note.
                if (next != list.end()) e.newTick = std::min(e.newTick, track[(*next)->on].newTick);
            }
        }
        moved = true;
    }
    // After any key move or quantizing, overlapping or doubled notes of one key are resolved.
    if (moved) separateNotes(notes, smf->tracks);

    // The first track says the tempo, the bars and the key.
    Track& first = smf->tracks.front();
    if (timing) {
        // The lead-in past whole 4/4 bars. 10 sixteenths give a 10/16 bar, then 4/4 from tick 10 ×
        // 25000 / 4 = 62500; 4 sixteenths give a 1/4 bar; 16 give 4/4 from the start.
        const int pickup = timing->leadSixteenths % 16;
        if (pickup != 0) {
            if (pickup % 4 == 0) {
                first.push_back(timeSignature(0, pickup / 4, 2));
            } else {
                first.push_back(timeSignature(0, pickup, 4));
            }
        }
        first.push_back(timeSignature(static_cast<long long>(pickup) * timing->division / 4, 4, 2));
    }
    // A key signature is written only when the key choice is not Keep. A scale estimated on its
    // own moves notes but leaves the file's key signatures.
    if (key && arrangement.key != Choice::Keep) {
        for (Track& track : smf->tracks)
            for (Event& e : track)
                if (e.isMeta(0x59)) e.drop = true;
        // The fifths as a signed byte (flats negative), then 1 for minor.
        first.push_back(meta(0, {0xFF, 0x59, 0x02, static_cast<uint8_t>(static_cast<int8_t>(key->fifths)),
                                 static_cast<uint8_t>(key->minor ? 1 : 0)}));
        result.report.key = key;
    }
    if (timing) {
        first.push_back(tempoEvent(0, timing->leadUs));
        // A second tempo is written only when the lead-in's tempo differs; it starts where the
        // beat does, at leadTicks.
        if (timing->leadUs != timing->beatUs) first.push_back(tempoEvent(timing->leadTicks, timing->beatUs));
    }
    // The division follows the new timing when the tempo was changed, and is the file's own
    // otherwise.
    result.bytes = writeSmf(smf->format, static_cast<uint16_t>(timing ? timing->division : smf->division), smf->tracks);
    return result;
}

}  // namespace reviv::music
