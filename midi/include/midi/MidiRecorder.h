#pragma once
// The recorder: collects detected and keyboard notes as timed MIDI events and,
// when a recording ends, appends them as one track to the MIDI document (made
// from the 79-byte template when none is loaded).
//
// Threads and locking. The recorder shares a RecordLink (flags, sample clock,
// note slots) with the note detector, and reads the output controls the
// detector keeps (the volume, channel and instrument of a recording); it
// touches them only under the detector's lock `engineLock`:
// - the note output's reports (noteStarted, noteEnded, recordKeyboardOn,
//   recordKeyboardOff, volumeChanged) come with that lock already held, from
//   the detector's thread or the window's: they never lock, and allocate only
//   when the event array must grow (keepEventRoom moves that work out of the
//   audio thread).
// - every other operation takes the lock itself for the short time it touches
//   shared state; do not call them with the lock held. The document is used
//   outside the lock.
// startRecording/finishRecording/saveRecord run on one thread at a time (the
// main window, or the conversion worker for a conversion).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/NoteEvent.h"
#include "engine/NoteFilter.h"
#include "engine/OutputControls.h"
#include "engine/RecordLink.h"
#include "midi/RecordingResult.h"
#include "midi/MidiDocument.h"
#include "midi/NoteRecorder.h"
#include "midi/RecordedEventArray.h"
#include "midi/RecorderSettings.h"
#include "midi/SmfWriter.h"

namespace reviv {

class MidiRecorder : public NoteRecorder {
public:
    // controls: the detector's output controls. All references must outlive
    // the recorder.
    MidiRecorder(RecordLink& link, const OutputControls& controls, std::mutex& engineLock, MidiDocument& document,
                 const RecorderSettings& settings = {});
    ~MidiRecorder() override;
    MidiRecorder(const MidiRecorder&) = delete;
    MidiRecorder& operator=(const MidiRecorder&) = delete;

    // Prepares a recording: the clock at the transport's position (0 for a
    // conversion), an empty event array and 88 idle slots; clears the
    // document's loop. False when the slot table could not be allocated: the
    // recording then takes no notes. The caller sets `recording` or
    // `autoRecordArmed` afterwards.
    [[nodiscard]] bool startRecording(const TransportPosition& transport);
    // Ends the recording (the caller has cleared `recording`): flushes the
    // slots, appends the events as a track, restores the document's loop and
    // says what the time display shows now.
    RecordingResult finishRecording(const TransportPosition& transport);

    // Detected notes with the words they sounded with; the detector's lock
    // is held. A note whose words are not both set is not recorded.
    void noteStarted(const NoteEvent& event, const NoteWordPair& words) noexcept override;
    void noteEnded(const NoteEvent& event, const NoteWordPair& words) noexcept override;
    // Notes played on the on-screen keyboard; the detector's lock is held.
    void recordKeyboardOn(int note, uint32_t onWord) noexcept override;
    void recordKeyboardOff(int note, uint32_t offWord) noexcept override;
    // A pitch bend sent for the detected note of `noteOnWord`, recorded at the clock; the
    // detector's lock is held. A note's aligned start takes back the
    // channel's bends it reaches back over. At the end the bends are placed
    // on the track's notes (BendPlacement: no note starts bent), and with the
    // output controls' pitchBend on the track says the bend range
    // (registered parameter 0,0) after its program change.
    void pitchBent(uint32_t noteOnWord, uint32_t word) noexcept override;
    // The volume spin moved to `volume` (already the controls' value); the
    // detector's lock is held. Recomputes keyboardLevel.
    void volumeChanged(int volume) noexcept override;

    // Keeps room for 1000 more events so that the detector's thread need not
    // grow the array itself; for a periodic caller outside the audio path
    // (the window's timer) while a recording runs.
    void keepEventRoom();

    // The recorder's own settings (as loaded from the profile or a settings
    // file); each takes the lock. setSettings and setSpectrumHeight also
    // recompute keyboardLevel from the controls' volume of that moment.
    void setSettings(const RecorderSettings& settings);
    void setMinimalDuration(int32_t ms);
    void setFloatingVolume(bool on);
    // Onset alignment (off by default): detected notes are recorded from the
    // estimated start of their sound (the event's lag) instead of the
    // moment the detector decided, and end likewise. Never earlier than the
    // recording's start, and a note starts after the previous note of its
    // key has ended. Not part of RecorderSettings: loading settings keeps it.
    void setAlignOnsets(bool on);
    bool alignOnsets() const;
    void setSpectrumHeight(int32_t pixels);
    float keyboardLevel();
    uint32_t minimalDurationSamples();

    // A recorded track was added and the document not saved since: a save
    // must be asked before the document is discarded.
    bool recordModified() const noexcept { return recordModified_.load(); }
    // A conversion start, new file and open file drop the unsaved state.
    void clearRecordModified() noexcept { recordModified_.store(false); }
    // Writes the document to `path` (see SmfWriter); clears recordModified
    // when the file was written.
    SaveResult saveRecord(const std::string& path);

    // The level a keyboard note is recorded with: (volume x height / 127)^2.
    static float keyboardLevelFor(int32_t volume, int32_t spectrumHeight) noexcept;

private:
    // The time of a detected note's event now: the clock, or with alignment
    // the estimated time of the change in the sound.
    uint32_t eventTime(uint32_t lag) const noexcept;
    // Drops the recorded bends of the channel of `onWord` at or after `start`.
    void takeBackBends(uint32_t onWord, uint32_t start) noexcept;
    void completeNote(uint32_t onWord, uint32_t offWord, uint32_t start, uint32_t end, float mean) noexcept;
    void flushSlots() noexcept;
    // Adds the recorded bends, placed on the sorted notes, and sorts again.
    static void placeBends(RecordedEventArray& events, const RecordedEventArray& bends, int rangeSemitones);
    std::vector<uint8_t> buildTrack(const RecordedEventArray& events, const RecorderSettings& settings,
                                    const OutputControls& controls, float levelTotal, uint32_t noteCount,
                                    bool bent) const;
    RecordingResult timeDisplay(const TransportPosition& transport) const;

    RecordLink& link_;
    const OutputControls& controls_;
    std::mutex& engineLock_;
    MidiDocument& document_;

    // Under engineLock_ (shared with the detector's thread):
    RecorderSettings settings_;
    uint32_t minimalSamples_ = 0;
    float keyboardLevel_ = 0;
    std::unique_ptr<NoteSlot[]> slots_;  // the table link_.slots points to while a recording exists
    // The words each slot's note started with: it is recorded as it
    // sounded, also when transpose, channel or volume change before it ends.
    std::array<NoteWordPair, NoteCount> startWords_{};
    RecordedEventArray events_;
    // The pitch bends apart from the notes, in clock order, so that a note's
    // aligned start can take back the bends after it; placed on the notes at the end.
    RecordedEventArray bends_;
    bool conversion_ = false;           // the running recording is a conversion's
    bool alignOnsets_ = false;
    uint32_t startClock_ = 0;           // recordClock when the recording started
    float levelTotal_ = 0;
    uint32_t recordedNoteCount_ = 0;

    std::atomic<bool> recordModified_{false};
};

}  // namespace reviv
