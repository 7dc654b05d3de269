#pragma once
// The automatic analysis's tuning: where the sounding notes lie between the
// semitones, gathered over the last seconds, moves the note filters onto the
// performance's own tuning. A voice or an instrument tuned a third of a
// semitone away from the standard pitch otherwise falls between two narrow
// filters, and its attacks, which overshoot, start the semitone beside it.
//
// Every reading is a note's offset from its filter in semitones (-0.5..0.5),
// taken as an angle on the semitone's circle, so that readings at +0.45 and
// -0.45 average to the boundary between them, not to the filter itself. The
// readings decay with a time constant of a few seconds; the follower moves
// the filters only when enough of them agree, by their mean, and then turns
// what it gathered by the same amount. Vibrato around the right pitch
// averages out; a slow drift is followed.
// Fixed size, no allocation; the detector calls it under its lock.
#include <optional>

namespace reviv {

class TuningFollower {
public:
    // Forgetting per decision step: a time constant of three seconds.
    static const double Decay;
    // Readings (decayed) before the first move: about a fifth of a second of one note.
    static constexpr double Enough = 20;
    // The readings' agreement (the mean vector's length, 0..1) a move needs.
    static constexpr double Agreement = 0.5;
    // Moves smaller than this many semitones are not made.
    static constexpr double Smallest = 0.08;

    void clear();
    // At every decision step, before its readings.
    void step();
    // One sounding note's offset from its filter, in semitones.
    void add(double semitones);
    // The move of the filters the readings call for, in semitones, or none.
    // Taking it turns the readings by the same amount.
    std::optional<double> takeMove();

private:
    double cos_ = 0;
    double sin_ = 0;
    double weight_ = 0;
};

}  // namespace reviv
