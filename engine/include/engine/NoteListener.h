#pragma once
#include <cstdint>

// Everything that leaves the note detector while it processes samples. Called
// on the thread that feeds the detector, with the detector's lock held: an
// implementation must not block, allocate on the audio path or call back into
// the detector's locking operations.

namespace reviv {

class NoteListener {
public:
    virtual ~NoteListener() = default;
    virtual void noteOn(int note) = 0;
    virtual void noteOff(int note) = 0;
    // The first detected note started an armed recording; recording is already set.
    virtual void armedRecordingStarted() = 0;
    // Auto Tune proposes the tune position `target`, at most once per decision step.
    virtual void autoTuneProposed(int target) = 0;
    // With the output controls' pitchBend on, at every decision step and for
    // every sounding note that shows a pitch: how far the sound lies from
    // the note's equal-tempered pitch in cents (the tune setting included),
    // and the detector's sample clock at that step (engine samples, free
    // running, wrapping at 2^32). For 20 ms after the automatic analysis
    // moved its filters onto the performance's tuning, while their powers
    // settle, nothing is reported: the last bend holds. Listeners that do not
    // follow pitch ignore it.
    virtual void notePitch(int note, float cents, uint32_t clock) {
        static_cast<void>(note);
        static_cast<void>(cents);
        static_cast<void>(clock);
    }
};

}  // namespace reviv
