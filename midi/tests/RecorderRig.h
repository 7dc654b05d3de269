#pragma once
// A recorder wired to what it meets in the program: the detector's record
// link, output controls and lock, the words the note output sends each note
// with, and an in-process document. The rig plays the detector's and the
// output's part: it sets the clock, starts and ends notes with the lock held
// and adds levels to sounding slots as a decision step does.
#include <array>
#include <mutex>
#include <vector>

#include "FakeDocument.h"
#include "testsupport/SmfBuilder.h"
#include "testsupport/SmfParser.h"
#include "engine/NoteEvent.h"
#include "engine/NoteFilter.h"
#include "engine/RecordLink.h"
#include "midi/MidiRecorder.h"
#include "midi/NoteWordPair.h"

namespace reviv::test {

inline constexpr int Velocity = 100;

// The note words of note index i (MIDI note i + 22).
inline NoteWordPair wordsOf(int i, int channel = 0, int velocity = Velocity) {
    return {noteOnWord(i + 22, channel, velocity), noteOffWord(i + 22, channel)};
}

inline RecorderSettings fixedVolume() {
    RecorderSettings s;
    s.floatingVolume = false;
    return s;
}

inline TransportPosition conversion() { return TransportPosition{true, 0, 1000, false}; }
inline TransportPosition live(int32_t slider = 0, int32_t maximum = 1000) {
    return TransportPosition{false, slider, maximum, false};
}

// A file of one track holding only a tempo of 1000000 at division 1000: one
// tick is one millisecond.
inline std::vector<uint8_t> millisecondFile() {
    return smfFile(1, 1000, {{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00}});
}

struct RecorderRig {
    RecordLink link;
    std::array<NoteWordPair, NoteCount> words{};  // as the note output sends them
    std::array<float, NoteCount> levels{};        // each note's level at its last report
    OutputControls controls;
    std::mutex mutex;
    FakeDocument document;
    MidiRecorder recorder;

    // The notes' words are on the controls' channel at velocity 100.
    explicit RecorderRig(const RecorderSettings& settings = fixedVolume(), const OutputControls& output = {})
        : controls(output), recorder(link, controls, mutex, document, settings) {
        for (int i = 0; i < NoteCount; ++i) words[static_cast<size_t>(i)] = wordsOf(i, output.channel);
    }
    // The words of note i; none for an index outside the bank.
    NoteWordPair wordsAt(int i) const {
        return i >= 0 && i < NoteCount ? words[static_cast<size_t>(i)] : NoteWordPair{};
    }

    // The volume spin moved, as the note output reports it: the controls
    // change and the recorder hears of it in one locked step.
    void setVolume(int volume) {
        std::lock_guard<std::mutex> g(mutex);
        controls.volume = volume;
        recorder.volumeChanged(volume);
    }

    bool start(const TransportPosition& t) {
        const bool ok = recorder.startRecording(t);
        std::lock_guard<std::mutex> g(mutex);
        link.recording = 1;
        return ok;
    }
    void at(uint32_t clock) {
        std::lock_guard<std::mutex> g(mutex);
        link.recordClock = clock;
    }
    // A detected note at `level`, its sound begun `lag` samples back; a new
    // stroke when `attack`.
    void on(int i, float level = 1.0f, uint32_t lag = 0, bool attack = false) {
        std::lock_guard<std::mutex> g(mutex);
        if (i >= 0 && i < NoteCount) levels[static_cast<size_t>(i)] = level;
        recorder.noteStarted(NoteEvent{.note = i, .lag = lag, .level = level, .attack = attack}, wordsAt(i));
    }
    void off(int i, uint32_t lag = 0) {
        std::lock_guard<std::mutex> g(mutex);
        recorder.noteEnded(NoteEvent{.note = i, .lag = lag}, wordsAt(i));
    }
    // The on-screen keyboard, reported as the note output does: under the lock.
    void keyOn(int i) {
        std::lock_guard<std::mutex> g(mutex);
        recorder.recordKeyboardOn(i, wordsAt(i).on);
    }
    void keyOff(int i) {
        std::lock_guard<std::mutex> g(mutex);
        recorder.recordKeyboardOff(i, wordsAt(i).off);
    }
    // One decision step's level accumulation with note i at `level`.
    void step(int i, float level) {
        std::lock_guard<std::mutex> g(mutex);
        levels[static_cast<size_t>(i)] = level;
        if (link.slots != nullptr && link.slots[i].state == SlotState::Sounding) {
            link.slots[i].levelSum += level;
            link.slots[i].levelCount += 1;
        }
    }
    RecordingResult finish(const TransportPosition& t) {
        {
            std::lock_guard<std::mutex> g(mutex);
            link.recording = 0;
        }
        return recorder.finishRecording(t);
    }
    ParsedFile file() const { return parseSmf(document.bytes()); }
    // Channel events of the last track.
    std::vector<TrackEvent> recordedNotes() const {
        std::vector<TrackEvent> out;
        const ParsedFile f = file();
        if (!f.ok || f.tracks.empty()) return out;
        for (const auto& e : f.tracks.back()) {
            if ((e.status & 0xE0) == 0x80) out.push_back(e);
        }
        return out;
    }
};

}  // namespace reviv::test
