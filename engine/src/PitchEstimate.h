#pragma once
// Where a sounding note's tone lies between the semitones, from the powers
// of neighbouring note filters. Each filter is a resonator, so near its
// centre the inverse of its power is a parabola in the tone's frequency
// ratio to that centre: 1 / p = s (b^2 + (r - 1)^2). Three neighbouring
// filters give the parabola's three coefficients and with them the tone's
// frequency, whatever the damping and the tone's strength. A filter's centre
// is the angle of its resonator's pole, which the low notes' coefficients
// place up to a fifth of a semitone away from the note's nominal frequency.
// The note's 2nd, 3rd and 4th harmonics sit on filters of their own and
// give the same answer; the estimates are weighted by power, so a weak
// fundamental under strong harmonics (a voice) still has a pitch. Noise,
// which lifts all filters alike, is taken off first: the weaker power five
// semitones away, where it exceeds the tone's own leakage there.
// Standard library only, no allocation.
#include <optional>

#include "engine/FilterBank.h"

namespace reviv {

class PitchEstimate {
public:
    // The tone of note `note` in semitones from the filter's nominal
    // frequency `nominal` (radians per sample; the tune setting included),
    // within +-0.5; none when neither the note nor any of its harmonics
    // stands as a peak of the bank's powers.
    static std::optional<float> offsetOf(const FilterBank& bank, int note, double nominal);
    // The centre of filter `i` in radians per sample, the one of the pole's
    // aliases nearest to `nominal`.
    static double centreOf(const FilterBank& bank, int i, double nominal);
    // The frequency of a tone (radians per sample) from the powers of three
    // neighbouring filters and their centres; none unless the middle one is
    // the strongest.
    static std::optional<double> frequencyBetween(const float (&power)[3], const double (&centre)[3]);
};

}  // namespace reviv
