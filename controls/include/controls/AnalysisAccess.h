#pragma once
// Everything the display and editor controls read and change of the rest of
// the program: the note records' display fields, the analysis values the
// curves need, the input state and the set-up operations the editors call.
// The window implements it over its session (the note detector, the note
// output and the activity flags); the controls know nothing else.
//
// Threads: every member is called on the GUI thread only. An implementation
// that changes what the note detector reads on its own thread does so under
// the detector's lock, so that no change overlaps a sample being processed.
#include <array>
#include <cstdint>

#include "engine/NoteSnapshot.h"

namespace reviv {

// What the response curve draws, read together.
struct CurveValues {
    double bandwidth = 0.017;    // relative damping of the note filters
    float neighbourLeak = 0.7f;  // response to the neighbouring semitone, 0..1
    float sharpnessLeak = 0.7f;  // level the sharpness test asks the neighbours to stay below, 0..1
};

class AnalysisAccess {
public:
    virtual ~AnalysisAccess() = default;

    // --- Input state ---
    // Audio (live capture or a WAV conversion) is feeding the note detector. GUI thread.
    virtual bool inputActive() const = 0;
    // The user wants live capture: the Start/Stop "Wave In" button is on. GUI thread.
    virtual bool captureWanted() const = 0;

    // --- Display values ---
    // Amplitude, energy, equalizer gain and position, the detected flag and
    // the keyboard and filter flags of all 88 notes, copied in one piece (one
    // lock, not one per note). GUI thread.
    virtual void snapshot(NoteSnapshot& out) const = 0;
    // The analysis's amplitude scale: the amplitude that fills a display's
    // height. GUI thread.
    virtual int amplitudeScale() const = 0;
    // The gate level in units of the amplitude scale. GUI thread.
    virtual int gatePixels() const = 0;
    // Bandwidth and leak levels, read together. GUI thread.
    virtual CurveValues curveValues() const = 0;

    // --- Equalizer ---
    // The note's equalizer position, 0..2000. GUI thread.
    virtual int32_t equalizerPos(int note) const = 0;
    // Stores the note's equalizer position and recomputes its gains. GUI thread.
    virtual void setEqualizer(int note, int32_t pos) = 0;

    // --- Note filter ---
    // The note passes the note filter. GUI thread.
    virtual bool notMuted(int note) const = 0;
    // Stores the note's filter flag; when the note is detected as sounding at
    // that moment, also sounds it (flag set) or silences it (flag cleared)
    // through the note output, in the same locked step. GUI thread.
    virtual void setNotMuted(int note, bool notMuted) = 0;

    // --- Keyboard ---
    // The note is held on the keyboard. GUI thread.
    virtual bool keyboardOn(int note) const = 0;
    // Sets the note's keyboardOn flag and sounds it through the note output's
    // keyboard sink. GUI thread.
    virtual void keyboardNoteOn(int note) = 0;
    // Clears the note's keyboardOn flag and ends it through the keyboard sink. GUI thread.
    virtual void keyboardNoteOff(int note) = 0;

    // --- Harmonic model ---
    // Levels of the fundamental and of the 2nd, 3rd and 4th harmonic. GUI thread.
    virtual std::array<int32_t, 4> harmonicScale() const = 0;
    // Stores the levels and recomputes the harmonic model. GUI thread.
    virtual void setHarmonicScale(const std::array<int32_t, 4>& scale) = 0;
};

}  // namespace reviv
