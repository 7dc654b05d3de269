/*
 * Records a take from the note detector and the on-screen keyboard as a new track of the document.
 * startRecording swaps in fresh event, bend and per-key slot storage under the engine lock and
 * publishes the slots and start clock through the RecordLink. While the link says recording, the
 * detector's and keyboard's calls append to that storage; each key's NoteSlot joins gaps shorter
 * than the minimal duration and drops shorter notes. finishRecording closes the open slots and
 * takes the storage out under the lock, then sorts, places bends, encodes the track and adds it to
 * the document without it.
 */
#include "midi/MidiRecorder.h"

#include <algorithm>

#include <climits>
#include <cmath>
#include <new>
#include <optional>

#include "platform/MulDiv.h"
#include "midi/BendPlacement.h"
#include "midi/EventSort.h"
#include "midi/PitchBendWords.h"
#include "midi/RecordTemplate.h"
#include "midi/VarLen.h"

namespace reviv {
namespace {

// Engine samples to milliseconds, rounded as mulDiv rounds; exact for every
// 32-bit clock value, also beyond the signed range.
uint32_t samplesToMs(uint32_t samples) noexcept {
    // The 64-bit product keeps samples * 1000 from overflowing; adding half the rate before
    // dividing rounds half up.
    const uint64_t n = static_cast<uint64_t>(samples) * 1000u;
    return static_cast<uint32_t>((n + EngineSampleRate / 2) / EngineSampleRate);
}

// The document's length in ms for the slider arithmetic; 0 without a document.
int32_t lengthMsOf(const MidiDocument& document) {
    if (document.state() == DocumentState::Closed) return 0;
    const uint32_t ms = document.ticksToMs(document.lengthTicks());
    // A document longer than INT32_MAX ms still gives a positive length.
    return ms > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(ms);
}

// a is after b on the clock (modulo 2^32).
bool after(uint32_t a, uint32_t b) noexcept { return static_cast<int32_t>(a - b) > 0; }

// The same status (note on, channel) and key; the velocity may differ.
bool sameKey(uint32_t a, uint32_t b) noexcept { return (a & 0xFFFFu) == (b & 0xFFFFu); }

// A failed or non-positive result gives 0; then every duration and gap passes the minimal-duration
// tests, so no note is dropped and no gap joined.
uint32_t minimalSamplesFor(int32_t ms) noexcept {
    const int32_t samples = mulDiv(EngineSampleRate, ms, 1000).value_or(0);
    return samples > 0 ? static_cast<uint32_t>(samples) : 0u;
}

}  // namespace

// setSettings takes engineLock_, so the constructor must not run while that lock is held.
MidiRecorder::MidiRecorder(RecordLink& link, const OutputControls& controls, std::mutex& engineLock,
                           MidiDocument& document, const RecorderSettings& settings)
    : link_(link), controls_(controls), engineLock_(engineLock), document_(document) {
    setSettings(settings);
}

// Clears the link only when it still points at this recorder's slots, so the detector cannot reach
// storage freed with this object.
MidiRecorder::~MidiRecorder() {
    std::lock_guard<std::mutex> guard(engineLock_);
    if (slots_ && link_.slots == slots_.get()) link_.slots = nullptr;
}

// The scaled volume squared, stored as the level of keyboard notes; buildTrack takes the square
// root back. Volume 127 at height 100 gives k = 100 and level 10000.
float MidiRecorder::keyboardLevelFor(int32_t volume, int32_t spectrumHeight) noexcept {
    const float k = static_cast<float>(static_cast<int64_t>(volume) * spectrumHeight) / 127.0f;
    return k * k;
}

// Returns false when the slot array could not be allocated; the storage is exchanged anyway, and
// with slots_ null every callback returns at once, so nothing is recorded.
bool MidiRecorder::startRecording(const TransportPosition& transport) {
    uint32_t clock = 0;
    if (!transport.fileConverting) {
        // Start at the document's position: the player's own, else the
        // slider's, which has only a thousand steps over the document.
        const int32_t lengthMs = lengthMsOf(document_);
        // From the slider: position 500 of 1000 on a 60000 ms document gives 30000 ms.
        const std::optional<int32_t> positionMs =
            transport.positionMs >= 0
                ? static_cast<int32_t>(std::min<int64_t>(transport.positionMs, lengthMs))
                : mulDiv(transport.sliderPosition, lengthMs, transport.sliderMaximum);
        // A failed conversion or a negative value starts at clock 0.
        const int32_t samples = positionMs ? mulDiv(*positionMs, EngineSampleRate, 1000).value_or(0) : 0;
        clock = samples > 0 ? static_cast<uint32_t>(samples) : 0u;  // no slider range: the start
    }

    // Allocate outside the lock; the detector only waits for the exchange.
    RecordedEventArray freshEvents;
    // A failed reservation is not checked: the array then grows, or fails, on its own appends.
    freshEvents.reserveMore(RecordedEventArray::GrowthStep);
    RecordedEventArray freshBends;
    freshBends.reserveMore(RecordedEventArray::GrowthStep);
    std::unique_ptr<NoteSlot[]> freshSlots(new (std::nothrow) NoteSlot[NoteCount]());
    const bool haveSlots = freshSlots != nullptr;
    {
        // Storage, slots and clock change together under the lock, so the detector never pairs new
        // slots with an old clock or array.
        std::lock_guard<std::mutex> guard(engineLock_);
        events_.swap(freshEvents);
        bends_.swap(freshBends);
        slots_.swap(freshSlots);
        link_.slots = slots_.get();
        link_.recordClock = clock;
        startClock_ = clock;
        conversion_ = transport.fileConverting;
        levelTotal_ = 0;
        recordedNoteCount_ = 0;
    }
    // freshEvents and freshSlots now hold any earlier recording's leftovers and go here.
    if (!haveSlots) return false;
    // Loop stays off while recording; finishRecording restores the Loop button's state.
    document_.setLoop(false);
    return true;
}

void MidiRecorder::completeNote(uint32_t onWord, uint32_t offWord, uint32_t start, uint32_t end,
                                float mean) noexcept {
    // A note whose events cannot be stored is dropped whole.
    if (!events_.appendPair({start, onWord, mean}, {end, offWord, mean})) return;
    // Only stored notes count toward the velocity normalisation in buildTrack.
    levelTotal_ += mean;
    ++recordedNoteCount_;
}

// Aligned events move back by the detector's lag but never before the start: now 1000, start 900,
// lag 300 gives 900. Unsigned subtraction keeps this right across a clock wrap.
uint32_t MidiRecorder::eventTime(uint32_t lag) const noexcept {
    const uint32_t now = link_.recordClock;
    if (!alignOnsets_) return now;
    const uint32_t sinceStart = now - startClock_;
    return now - (lag < sinceStart ? lag : sinceStart);
}

void MidiRecorder::noteStarted(const NoteEvent& event, const NoteWordPair& words) noexcept {
    const int note = event.note;
    // A zero on or off word is not recorded; without slots or while the link is not recording, the
    // call does nothing.
    if (note < 0 || note >= NoteCount || !slots_ || !link_.recording || words.on == 0 || words.off == 0) return;
    NoteSlot& slot = slots_[note];
    uint32_t now = eventTime(event.lag);
    const bool attack = event.attack;
    // An aligned start may reach back before the previous end of this key,
    // and a new stroke comes at the very step its key ended: it starts right
    // after that end, so that its note-off still precedes it.
    if ((alignOnsets_ || attack) && slot.state == SlotState::Released && !after(now, slot.end)) now = slot.end + 1;
    const uint32_t onWord = words.on;
    bool fresh = false;
    // Idle starts a note; Released either joins the earlier note or closes it and starts anew;
    // Sounding keeps the running note and its start.
    switch (slot.state) {
        case SlotState::Idle:
            fresh = true;
            break;
        case SlotState::Released:
            // A gap shorter than the minimal duration joins the two notes,
            // unless the note now sounds under another key or channel (a
            // transpose or channel change) or was struck anew: that is a new note.
            if (attack || now - slot.end >= minimalSamples_ || !sameKey(startWords_[note].on, onWord)) {
                // The closed note is stored only if it lasted the minimal duration; otherwise it
                // is dropped silently and the slot reused.
                if (slot.end - slot.start >= minimalSamples_) {
                    completeNote(startWords_[note].on, startWords_[note].off, slot.start, slot.end,
                                 slot.levelSum / static_cast<float>(slot.levelCount));
                }
                fresh = true;
            }
            break;
        case SlotState::Sounding:
            break;
    }
    // Runs before the new start is set, so bends at or after the aligned time, sent for the
    // earlier sound, are removed.
    if (alignOnsets_) takeBackBends(onWord, now);
    if (fresh) {
        slot.start = now;
        startWords_[note] = words;
    }
    // The level restarts from this event also when the stroke joins the earlier note, so the
    // stored mean is that of the note's last start.
    slot.levelSum = event.level;
    slot.levelCount = 1;
    slot.state = SlotState::Sounding;
}

void MidiRecorder::noteEnded(const NoteEvent& event, const NoteWordPair& words) noexcept {
    const int note = event.note;
    if (note < 0 || note >= NoteCount || !slots_ || !link_.recording || words.on == 0 || words.off == 0) return;
    NoteSlot& slot = slots_[note];
    // An end for an Idle or already Released key is ignored.
    if (slot.state != SlotState::Sounding) return;
    const uint32_t end = eventTime(event.lag);
    // An aligned end never precedes the start: such a note is too short and is dropped.
    slot.end = !alignOnsets_ || after(end, slot.start) ? end : slot.start;
    slot.state = SlotState::Released;
}

void MidiRecorder::pitchBent(uint32_t noteOnWord, uint32_t word) noexcept {
    if (!slots_ || !link_.recording || !isPitchBend(word)) return;
    // The note's key goes into the level field, where BendPlacement reads it back; a bend that
    // cannot be stored is lost without touching the notes.
    const auto key = static_cast<float>((noteOnWord >> 8) & 0x7F);
    bends_.append({link_.recordClock, word, key});
}

// Works only from the end of the array: it stops at the first bend on another channel or before
// the start, so older bends behind another channel's bend stay.
void MidiRecorder::takeBackBends(uint32_t onWord, uint32_t start) noexcept {
    const int channel = static_cast<int>(onWord & 0x0F);
    // Bends at or after an aligned start belong to the sound before it.
    while (!bends_.empty() && bendChannelOf(bends_.back().message) == channel && !after(start, bends_.back().time)) {
        bends_.removeLast();
    }
}

// Keyboard notes bypass the slots: stored as they come, with no minimal duration, and not during a
// WAV conversion; each note-on counts toward the normalisation with keyboardLevel_.
void MidiRecorder::recordKeyboardOn(int note, uint32_t word) noexcept {
    if (note < 0 || note >= NoteCount || !slots_ || !link_.recording || conversion_) return;
    if (word == 0) return;
    if (!events_.append({link_.recordClock, word, keyboardLevel_})) return;
    levelTotal_ += keyboardLevel_;
    ++recordedNoteCount_;
}

void MidiRecorder::recordKeyboardOff(int note, uint32_t word) noexcept {
    if (note < 0 || note >= NoteCount || !slots_ || !link_.recording || conversion_) return;
    if (word == 0) return;
    // The note-off carries level 0; a failed append leaves its note-on without an end.
    events_.append({link_.recordClock, word, 0.0f});
}

// Keeps GrowthStep events of room ahead so the appends made from the callbacks seldom allocate;
// does nothing when no recording holds slots.
void MidiRecorder::keepEventRoom() {
    std::lock_guard<std::mutex> guard(engineLock_);
    if (!slots_) return;
    events_.reserveMore(RecordedEventArray::GrowthStep);
    bends_.reserveMore(RecordedEventArray::GrowthStep);
}

// Called under engineLock_ from finishRecording: a sounding note ends at the current clock, a
// released one at its own end, each kept only if long enough. The slots are not reset, as they are
// discarded next.
void MidiRecorder::flushSlots() noexcept {
    if (!slots_) return;
    const uint32_t now = link_.recordClock;
    for (int i = 0; i < NoteCount; ++i) {
        const NoteSlot& slot = slots_[i];
        const NoteWordPair& words = startWords_[i];
        const float mean = slot.levelCount != 0 ? slot.levelSum / static_cast<float>(slot.levelCount) : 0.0f;
        if (slot.state == SlotState::Sounding) {
            if (now - slot.start >= minimalSamples_) completeNote(words.on, words.off, slot.start, now, mean);
        } else if (slot.state == SlotState::Released) {
            if (slot.end - slot.start >= minimalSamples_) completeNote(words.on, words.off, slot.start, slot.end, mean);
        }
    }
}

// Everything the take needs is copied or swapped out under the lock; the detector then sees no
// slots, and the slow work runs unlocked.
RecordingResult MidiRecorder::finishRecording(const TransportPosition& transport) {
    std::unique_ptr<NoteSlot[]> slots;
    RecordedEventArray events;
    RecordedEventArray bends;
    float levelTotal = 0;
    uint32_t noteCount = 0;
    RecorderSettings settings;
    OutputControls controls;
    {
        std::lock_guard<std::mutex> guard(engineLock_);
        flushSlots();
        if (link_.slots == slots_.get()) link_.slots = nullptr;
        slots.swap(slots_);
        events.swap(events_);
        bends.swap(bends_);
        levelTotal = levelTotal_;
        noteCount = recordedNoteCount_;
        settings = settings_;
        controls = controls_;
        conversion_ = false;
    }
    slots.reset();
    document_.setLoop(transport.loopPressed);
    const bool bent = !bends.empty();

    RecordOutcome outcome = RecordOutcome::NothingRecorded;
    // Events without a counted note-on, such as only keyboard note-offs, record nothing.
    if (!events.empty() && noteCount != 0) {
        if (document_.state() == DocumentState::Closed) {
            // With no document open, the recording template is loaded to receive the track.
            document_.loadMemory(RecordTemplate.data(), static_cast<uint32_t>(RecordTemplate.size()));
        }
        if (document_.state() != DocumentState::Loaded) {
            outcome = RecordOutcome::Discarded;
        } else {
            // Arrival order is not time order, since aligned times reach back, and BendPlacement
            // walks the events in time order, so they are sorted first.
            sortRecordedEvents(events.data(), events.size());
            if (bent) placeBends(events, bends, controls.bendRange);
            const std::vector<uint8_t> track = buildTrack(events, settings, controls, levelTotal, noteCount, bent);
            if (!document_.addTrack(track.data(), static_cast<uint32_t>(track.size()))) {
                outcome = RecordOutcome::AddTrackFailed;
            } else {
                outcome = RecordOutcome::TrackAdded;
                recordModified_.store(true);
            }
        }
    }
    // Storage is released on every outcome.
    events.release();
    bends.release();

    RecordingResult result = timeDisplay(transport);
    result.outcome = outcome;
    return result;
}

// Reserving the whole count first makes every append succeed, so either all placed bends join the
// events or none do; the second sort puts them among the notes.
void MidiRecorder::placeBends(RecordedEventArray& events, const RecordedEventArray& bends, int rangeSemitones) {
    const std::vector<RecordedEvent> placed =
        BendPlacement::place(events.data(), events.size(), bends.data(), bends.size(), rangeSemitones);
    // Bends that cannot be stored are left out whole; the notes stay.
    if (placed.empty() || !events.reserveMore(placed.size())) return;
    for (const RecordedEvent& e : placed) events.append(e);
    sortRecordedEvents(events.data(), events.size());
}

std::vector<uint8_t> MidiRecorder::buildTrack(const RecordedEventArray& events, const RecorderSettings& settings,
                                              const OutputControls& controls, float levelTotal,
                                              uint32_t noteCount, bool bent) const {
    // Sample times to ms to document ticks.
    const auto tickOf = [this](uint32_t time) { return document_.msToTicksUnlimited(samplesToMs(time)); };
    std::vector<uint8_t> out;
    out.reserve(16 + events.size() * 4);

    // The first delta is the first event's own tick; the program change sits there, followed by
    // the bend range words at delta 0.
    uint32_t previous = tickOf(events[0].time);
    writeVarLen(previous, out);
    out.push_back(static_cast<uint8_t>(0xC0 | (controls.channel & 0x0F)));
    out.push_back(static_cast<uint8_t>(controls.instrument & 0x7F));
    if (controls.pitchBend != 0 || bent) {
        // Each word is written as three bytes, lowest first: status, then the two data bytes, with
        // no running status.
        for (const uint32_t word : bendRangeWords(controls.channel, controls.bendRange)) {
            out.push_back(0x00);
            out.push_back(static_cast<uint8_t>(word));
            out.push_back(static_cast<uint8_t>(word >> 8));
            out.push_back(static_cast<uint8_t>(word >> 16));
        }
    }

    // Normalise so that a note of the average level gets the volume setting.
    const float rms = std::sqrt(levelTotal / static_cast<float>(noteCount));
    // If every note has level L, rms is sqrt(L) and each note-on gets exactly the volume; a note
    // at four times L gets twice it, clamped to 127.
    const float scale = rms > 1e-20f ? static_cast<float>(controls.volume) / rms : 1.0f;

    for (size_t k = 0; k < events.size(); ++k) {
        const RecordedEvent& e = events[k];
        uint32_t message = e.message;
        // Bit 4 is set in note-on (0x90) but not in note-off (0x80) or pitch bend (0xE0), so only
        // note-ons get a computed velocity, placed in byte 2.
        if (settings.floatingVolume && (message & 0x10u) != 0) {
            float v = std::sqrt(e.level) * scale;
            if (v > 127.0f) v = 127.0f;
            const uint32_t velocity = v >= 0.0f ? static_cast<uint32_t>(v) : 0u;  // NaN gives 0
            message = (message & 0xFF00FFFFu) | (velocity << 16);
        }
        const uint32_t tick = tickOf(e.time);
        // The events are sorted, so the delta is the gap from the previous event's tick.
        writeVarLen(tick - previous, out);
        out.push_back(static_cast<uint8_t>(message));
        out.push_back(static_cast<uint8_t>(message >> 8));
        out.push_back(static_cast<uint8_t>(message >> 16));
        previous = tick;
    }
    // End-of-track meta event at delta 0.
    const uint8_t endOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
    out.insert(out.end(), std::begin(endOfTrack), std::end(endOfTrack));
    return out;
}

// With no document length every display value stays 0; a conversion ends at the document's end,
// otherwise the slider is kept and converted to ms over the new length.
RecordingResult MidiRecorder::timeDisplay(const TransportPosition& transport) const {
    RecordingResult r;
    r.lengthMs = lengthMsOf(document_);
    if (r.lengthMs == 0) return r;
    if (transport.fileConverting) {
        r.sliderPosition = transport.sliderMaximum;
        r.positionMs = r.lengthMs;
    } else {
        r.sliderPosition = transport.sliderPosition;
        r.positionMs = mulDiv(transport.sliderPosition, r.lengthMs, transport.sliderMaximum).value_or(0);
    }
    return r;
}

// The derived sample count and keyboard level are recomputed under the same lock, so the callbacks
// never see them out of step with the settings.
void MidiRecorder::setSettings(const RecorderSettings& settings) {
    std::lock_guard<std::mutex> guard(engineLock_);
    settings_ = settings;
    minimalSamples_ = minimalSamplesFor(settings.minimalDurationMs);
    keyboardLevel_ = keyboardLevelFor(controls_.volume, settings.spectrumHeight);
}

void MidiRecorder::setMinimalDuration(int32_t ms) {
    std::lock_guard<std::mutex> guard(engineLock_);
    settings_.minimalDurationMs = ms;
    minimalSamples_ = minimalSamplesFor(ms);
}

void MidiRecorder::setFloatingVolume(bool on) {
    std::lock_guard<std::mutex> guard(engineLock_);
    settings_.floatingVolume = on;
}

void MidiRecorder::setAlignOnsets(bool on) {
    std::lock_guard<std::mutex> guard(engineLock_);
    alignOnsets_ = on;
}

bool MidiRecorder::alignOnsets() const {
    std::lock_guard<std::mutex> guard(engineLock_);
    return alignOnsets_;
}

// Takes no lock, like the detector callbacks; NoteOutput::onVolumeChanged calls it while holding
// the bank's mutex. The new level applies to keyboard notes recorded from then on.
void MidiRecorder::volumeChanged(int volume) noexcept {
    keyboardLevel_ = keyboardLevelFor(volume, settings_.spectrumHeight);
}

void MidiRecorder::setSpectrumHeight(int32_t pixels) {
    std::lock_guard<std::mutex> guard(engineLock_);
    settings_.spectrumHeight = pixels;
    keyboardLevel_ = keyboardLevelFor(controls_.volume, pixels);
}

float MidiRecorder::keyboardLevel() {
    std::lock_guard<std::mutex> guard(engineLock_);
    return keyboardLevel_;
}

uint32_t MidiRecorder::minimalDurationSamples() {
    std::lock_guard<std::mutex> guard(engineLock_);
    return minimalSamples_;
}

// Only a successful save clears the flag that adding a track set.
SaveResult MidiRecorder::saveRecord(const std::string& path) {
    SaveResult result = SmfWriter::save(document_, path);
    if (result.ok) recordModified_.store(false);
    return result;
}

}  // namespace reviv
