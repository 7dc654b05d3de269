// The harmonic model fit: cuts every note down to what its harmonics support,
// then resolves one energy per note by ten sweeps of projected Gauss-Seidel
// on the least-squares problem of the model, each energy kept between 0 and
// its supported value.
#include "reference/ReferenceDetector.h"

namespace reviv::test {

namespace {

constexpr int FitSweeps = 10;
constexpr std::array<int, 4> HarmonicOffset{0, 12, 19, 24};

}  // namespace

void ReferenceDetector::fitHarmonicsUnlocked() {
    // Harmonic support: the largest shortfall of a harmonic against the
    // model lowers the note's amplitude; a negative support silences it.
    for (int i = 0; i < NoteCount; ++i) {
        NoteFilter& n = note(i);
        const int harmonics = harmonicsInside(i);
        const float A = n.amplitude;
        if (harmonics == 0) {
            n.energy = n.power;
        } else if (harmonics == 1) {
            const float t1 = harmonicFloor_[1] * A + note(i + 12).amplitude;
            if (t1 < 0) {
                n.energy = 0;
            } else if (t1 >= A) {
                n.energy = n.power;
            } else {
                n.energy = t1 * t1;
            }
        } else {
            float m = A;
            bool silenced = false;
            for (int k = 1; k <= harmonics; ++k) {
                const std::size_t h = static_cast<std::size_t>(k);
                const float t = harmonicFloor_[h] * A + note(i + HarmonicOffset[h]).amplitude;
                if (t < 0) {
                    silenced = true;
                    break;
                }
                if (t < m) m = t;
            }
            n.energy = silenced ? 0.0f : m * m;
        }
        n.energyBound = n.energy;
    }

    // Fit targets from the supported energies.
    for (int i = 0; i < NoteCount; ++i) {
        const FitEquation& eq = fitEquation_[static_cast<std::size_t>(harmonicsInside(i))];
        float target = 0;
        for (int t = 0; t < eq.targetCount; ++t) {
            const FitTerm& term = eq.target[static_cast<std::size_t>(t)];
            const float product = term.coef * note(i + term.offset).energyBound;
            target = t == 0 ? product : target + product;
        }
        note(i).fitTarget = target;
    }

    // Projected Gauss-Seidel; lower notes already carry this sweep's values.
    for (int sweep = 0; sweep < FitSweeps; ++sweep) {
        for (int i = 0; i < NoteCount; ++i) {
            NoteFilter& n = note(i);
            const FitEquation& eq = fitEquation_[static_cast<std::size_t>(harmonicsInside(i))];
            float v = n.fitTarget;
            for (int c = 0; c < eq.couplingCount; ++c) {
                const FitTerm& term = eq.coupling[static_cast<std::size_t>(c)];
                const int j = i + term.offset;
                if (j < 0) continue;
                v = v - term.coef * note(j).energy;
            }
            if (v < 0) {
                n.energy = 0;
            } else if (v > n.energyBound) {
                n.energy = n.energyBound;
            } else {
                n.energy = v;
            }
        }
    }
}

}  // namespace reviv::test
