/*
 * Estimates a key by correlating how long each pitch class sounds with the major and minor
 * profiles at each of the twelve tonics. keepInScale moves a key that lies outside a scale to a
 * neighbouring semitone.
 */
#include "music/KeyEstimator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace reviv::music {
namespace {

// Corpus counts of the scale degrees in major and minor pieces (Kostka and
// Payne's, as Temperley gives them).
constexpr std::array<double, 12> MajorProfile = {0.748, 0.060, 0.488, 0.082, 0.670, 0.460,
                                                 0.096, 0.715, 0.104, 0.366, 0.057, 0.400};
constexpr std::array<double, 12> MinorProfile = {0.712, 0.084, 0.474, 0.618, 0.049, 0.460,
                                                 0.105, 0.747, 0.404, 0.067, 0.133, 0.330};

// Pearson correlation after rotating the weights so that the tonic is degree 0. It is 0 when
// either side has no variance, as when every pitch class weighs the same.
double correlation(const std::array<double, 12>& weights, const std::array<double, 12>& profile, int tonic) {
    double meanW = 0, meanP = 0;
    for (int k = 0; k < 12; ++k) {
        meanW += weights[static_cast<size_t>(k)];
        meanP += profile[static_cast<size_t>(k)];
    }
    meanW /= 12;
    meanP /= 12;
    double sxy = 0, sxx = 0, syy = 0;
    for (int k = 0; k < 12; ++k) {
        const double x = weights[static_cast<size_t>((k + tonic) % 12)] - meanW;
        const double y = profile[static_cast<size_t>(k)] - meanP;
        sxy += x * y;
        sxx += x * x;
        syy += y * y;
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

}  // namespace

std::optional<MusicalKey> estimateKey(const std::vector<PlayedNote>& notes) {
    std::array<double, 12> weights{};
    bool any = false;
    for (const PlayedNote& n : notes) {
        // A held note counts for its length, up to two seconds; a short one still counts.
        const double length = std::clamp(n.end - n.onset, 0.05, 2.0);
        weights[static_cast<size_t>(((n.key % 12) + 12) % 12)] += length;
        any = true;
    }
    if (!any) return std::nullopt;
    double best = -2;
    MusicalKey key;
    for (int tonic = 0; tonic < 12; ++tonic) {
        for (const bool minor : {false, true}) {
            const double r = correlation(weights, minor ? MinorProfile : MajorProfile, tonic);
            // Strictly greater, so on a tie the first key tried wins: the lower tonic, and major
            // before minor.
            if (r > best + 1e-12) {
                best = r;
                key = keyOf(tonic, minor);
            }
        }
    }
    return key;
}

int keepInScale(int key, double cents, const MusicalKey& scale) {
    if (scale.inScale(key)) return key;
    const int up = key + 1, down = key - 1;
    const bool upIn = up <= 127 && scale.inScale(up);
    const bool downIn = down >= 0 && scale.inScale(down);
    // A key outside the scale moves to the neighbour that is in it. When both neighbours are, it
    // moves up only if the pitch leaned sharp: in C major, key 61 with 20 cents gives 62, and with
    // 0 cents gives 60.
    if (upIn && (!downIn || cents > 0)) return up;
    if (downIn) return down;
    return key;
}

}  // namespace reviv::music
