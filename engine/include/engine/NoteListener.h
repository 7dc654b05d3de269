#pragma once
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
};

}  // namespace reviv
