#pragma once
#include "engine/NoteEvent.h"

// Everything that leaves the note detector while it processes samples. Called
// on the thread that feeds the detector, with the detector's lock held: an
// implementation must not block, allocate, wait for another thread or call
// back into the detector's locking operations.

namespace reviv {

class NoteListener {
public:
    virtual ~NoteListener() = default;
    // A note switched on or off by the decision (every note, whatever the
    // outputs let through); the note's detectedOn is already set.
    virtual void noteOn(const NoteEvent& event) = 0;
    virtual void noteOff(const NoteEvent& event) = 0;
    // The first detected note started an armed recording; recording is already set.
    virtual void armedRecordingStarted() = 0;
    // Auto Tune proposes the tune position `target`, at most once per decision step.
    virtual void autoTuneProposed(int target) = 0;
    // With pitch following on (the output controls' pitchBend), at every
    // decision step and for every sounding note that shows a pitch: `cents`,
    // how far the sound lies from the note's equal-tempered pitch (the tune
    // setting included), at `clock`. For 20 ms after the automatic analysis
    // moved its filters onto the performance's tuning, while their powers
    // settle, nothing is reported: the last bend holds. Listeners that do not
    // follow pitch ignore it.
    virtual void notePitch(const NoteEvent& event) { static_cast<void>(event); }
};

}  // namespace reviv
