#pragma once
// The analysis's amplitude scale: the inputs are scaled by it
// (DetectorSetup::scaleInputs), so amplitudes, energies and levels are
// measured on it. The gate, the recorder's levels and the notes found depend
// on it, so the window and the converter run the analysis at this one scale
// and convert a file to the same notes. Displays map it to their own pixels.

namespace reviv {

inline constexpr int StandardAmplitudeScale = 144;

}  // namespace reviv
