#include "music/TempoEstimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reviv::music {
namespace {

constexpr double ChordSpread = 0.035;  // onsets this close together are one stroke
constexpr double PriorCentre = 110;    // the tempo the level choice leans to
constexpr double PriorWidth = 0.6;     // in octaves

struct Stroke {
    double time = 0;
    double length = 0;  // the longest note starting there
};

std::vector<Stroke> strokesOf(const std::vector<PlayedNote>& notes) {
    std::vector<Stroke> all;
    all.reserve(notes.size());
    for (const PlayedNote& n : notes) all.push_back({n.onset, std::max(0.0, n.end - n.onset)});
    std::sort(all.begin(), all.end(), [](const Stroke& a, const Stroke& b) { return a.time < b.time; });
    std::vector<Stroke> strokes;
    for (const Stroke& s : all) {
        if (!strokes.empty() && s.time - strokes.back().time < ChordSpread) {
            strokes.back().length = std::max(strokes.back().length, s.length);
        } else {
            strokes.push_back(s);
        }
    }
    return strokes;
}

struct Coherence {
    double strength = 0;  // 0..1: how closely the strokes keep to one pulse
    double phase = 0;     // seconds, 0 <= phase < period
};

// The strokes as vectors on a circle of one period: their mean's length and
// direction. `byLength` weighs longer notes more (they start on the beats).
Coherence coherence(const std::vector<Stroke>& strokes, double period, bool byLength) {
    double c = 0, s = 0, total = 0;
    for (const Stroke& k : strokes) {
        const double w = byLength ? std::clamp(k.length / period, 0.25, 2.0) : 1.0;
        const double angle = 2 * std::numbers::pi * k.time / period;
        c += w * std::cos(angle);
        s += w * std::sin(angle);
        total += w;
    }
    if (total <= 0) return {};
    double phase = std::atan2(s, c) / (2 * std::numbers::pi) * period;
    phase = std::fmod(phase, period);
    if (phase < 0) phase += period;
    return {std::hypot(c, s) / total, phase};
}

// The beats' coherence plus that of the half beats, in one pass: the half
// beat's angle is twice the beat's, so its vector follows from the beat's
// by the double-angle formulas instead of a second sine and cosine.
double combStrength(const std::vector<Stroke>& strokes, double period) {
    double c = 0, s = 0, c2 = 0, s2 = 0;
    for (const Stroke& k : strokes) {
        const double angle = 2 * std::numbers::pi * k.time / period;
        const double ca = std::cos(angle);
        const double sa = std::sin(angle);
        c += ca;
        s += sa;
        c2 += ca * ca - sa * sa;
        s2 += 2 * ca * sa;
    }
    const auto total = static_cast<double>(strokes.size());
    return (std::hypot(c, s) + std::hypot(c2, s2)) / total;
}

double prior(double bpm) {
    const double octaves = std::log2(bpm / PriorCentre) / PriorWidth;
    return std::exp(-0.5 * octaves * octaves);
}

// The bar line among the beats: where the longer notes start, the first
// note's beat winning a tie.
int downbeatOf(const std::vector<Stroke>& strokes, double period, double firstBeat, int beatsPerBar) {
    std::vector<double> weight(static_cast<size_t>(beatsPerBar), 0.0);
    int firstIndex = -1;
    for (const Stroke& k : strokes) {
        const double beats = (k.time - firstBeat) / period;
        const double nearest = std::round(beats);
        if (std::abs(beats - nearest) > 0.25) continue;
        const auto j = static_cast<long long>(nearest);
        const int slot = static_cast<int>(((j % beatsPerBar) + beatsPerBar) % beatsPerBar);
        if (firstIndex < 0) firstIndex = slot;
        weight[static_cast<size_t>(slot)] += std::clamp(k.length / period, 0.25, 4.0);
    }
    if (firstIndex < 0) return 0;
    int best = firstIndex;
    for (int m = 0; m < beatsPerBar; ++m) {
        if (weight[static_cast<size_t>(m)] > weight[static_cast<size_t>(best)] + 1e-9) best = m;
    }
    return best;
}

BeatGrid gridOf(const std::vector<Stroke>& strokes, double bpm) {
    BeatGrid grid;
    grid.bpm = bpm;
    if (strokes.empty()) return grid;
    const double period = grid.period();
    grid.firstBeat = coherence(strokes, period, true).phase;
    grid.downbeat = downbeatOf(strokes, period, grid.firstBeat, grid.beatsPerBar);
    return grid;
}

// The tempo fitted to the strokes by least squares on the half beats they
// are nearest to (strokes far from every half beat left out).
double fitTempo(const std::vector<Stroke>& strokes, double bpm) {
    double half = 30.0 / bpm;
    double origin = coherence(strokes, half, false).phase;
    for (int pass = 0; pass < 2; ++pass) {
        double sn = 0, st = 0, snn = 0, snt = 0, count = 0;
        for (const Stroke& k : strokes) {
            const double n = std::round((k.time - origin) / half);
            if (std::abs(k.time - origin - n * half) > half / 4) continue;
            sn += n;
            st += k.time;
            snn += n * n;
            snt += n * k.time;
            ++count;
        }
        const double denominator = count * snn - sn * sn;
        if (count < 4 || denominator <= 0) break;
        const double slope = (count * snt - sn * st) / denominator;
        if (slope <= 0 || std::abs(slope / half - 1) > 0.01) break;
        half = slope;
        origin = (st - slope * sn) / count;
    }
    return 30.0 / half;
}

}  // namespace

double BeatGrid::barAtOrAfter(double seconds) const {
    const double p = period();
    auto j = static_cast<long long>(std::ceil((seconds - firstBeat) / p - 1e-9));
    const long long slot = ((j - downbeat) % beatsPerBar + beatsPerBar) % beatsPerBar;
    if (slot != 0) j += beatsPerBar - slot;
    return firstBeat + static_cast<double>(j) * p;
}

std::optional<BeatGrid> estimateBeatGrid(const std::vector<PlayedNote>& notes) {
    const std::vector<Stroke> strokes = strokesOf(notes);
    if (strokes.size() < 4) return std::nullopt;

    // Every candidate tempo of the written range 0.1 % apart, with the
    // coherence of its beats and of its half beats: a comb over the beat and
    // its division, since a melody's onsets fall on and between the beats
    // alike and the beats alone may hardly stand out.
    constexpr double Step = 1.001;
    std::vector<double> tempi;
    std::vector<double> comb;
    for (double bpm = MinWrittenTempo; bpm <= MaxWrittenTempo; bpm *= Step) {
        tempi.push_back(bpm);
        comb.push_back(combStrength(strokes, 60.0 / bpm));
    }
    // The written level: the peak of the comb the prior favours.
    size_t best = 0;
    double bestScore = -1;
    for (size_t k = 1; k + 1 < tempi.size(); ++k) {
        if (comb[k] < comb[k - 1] || comb[k] < comb[k + 1]) continue;
        const double score = comb[k] * prior(tempi[k]);
        if (score > bestScore) {
            bestScore = score;
            best = k;
        }
    }
    if (bestScore < 0) return std::nullopt;
    // Finer around the peak, on the comb: the half beats are the sharper pulse.
    double bpm = tempi[best];
    double top = -1;
    for (double f = 0.98; f <= 1.02; f += 0.0002) {
        const double candidate = tempi[best] * f;
        const double r = combStrength(strokes, 60.0 / candidate);
        if (r > top) {
            top = r;
            bpm = candidate;
        }
    }
    return gridOf(strokes, fitTempo(strokes, bpm));
}

BeatGrid placeBeats(const std::vector<PlayedNote>& notes, double bpm) { return gridOf(strokesOf(notes), bpm); }

}  // namespace reviv::music
