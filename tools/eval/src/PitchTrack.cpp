/*
 * Finds the longest voiced stretch of a mono signal and measures its pitch. The signal is cut into
 * 40 ms frames every 5 ms, and each frame gets an RMS energy. Frames quieter than 3 % of the
 * loudest stay unvoiced; the others are pitched by framePitch through normalised autocorrelation.
 * Voiced frames are joined into runs across short unvoiced gaps, and only the longest run is kept.
 * That run gives the sample bounds, the median pitch and the spread in cents between the 10th and
 * 90th percentiles.
 */
#include "eval/PitchTrack.h"

#include <algorithm>
#include <cmath>

namespace reviv::eval {
namespace {

constexpr double FrameSeconds = 0.04;
constexpr double HopSeconds = 0.005;
constexpr double MinHz = 60;
constexpr double MaxHz = 1000;
constexpr double VoicedCorrelation = 0.6;
constexpr double QuietBelowPeak = 0.03;  // -30 dB of the loudest frame
constexpr double BridgedGapSeconds = 0.03;

// Pitch of one frame, 0 when unvoiced: the shortest lag whose normalised
// correlation is a local peak within 90 % of the best one (so two periods
// are not taken for one).
double framePitch(const float* f, std::size_t n, int rate) {
    // Lags are in samples and truncated. At 11025 Hz with a 441-sample frame, minLag is 11 and
    // maxLag is min(183, 220) = 183.
    const auto minLag = static_cast<std::size_t>(rate / MaxHz);
    const auto maxLag = std::min(static_cast<std::size_t>(rate / MinHz), n / 2);
    if (maxLag <= minLag + 2) return 0;
    // One slot past maxLag so that refine can read r[lag + 1] at the last lag.
    std::vector<double> r(maxLag + 2, 0.0);
    // One lag beyond each end is computed because isPeak and refine read both neighbours of every
    // lag searched.
    for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = 0; i + lag < n; ++i) {
            xy += static_cast<double>(f[i]) * f[i + lag];
            xx += static_cast<double>(f[i]) * f[i];
            yy += static_cast<double>(f[i + lag]) * f[i + lag];
        }
        // Correlates only the overlapping part, normalised by both parts' energies. A silent side
        // gives 0 instead of dividing by zero.
        r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    }
    // Peak heights and places refined by a parabola through the neighbours:
    // at low rates a period falls between lags and its sampled peak is low.
    const auto refine = [&](std::size_t lag, double& place) {
        const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
        const double denom = a - 2 * b + c;
        // A negative denominator means the three points bend downwards, so the vertex is a
        // maximum. Otherwise the sampled lag stands unshifted, and the shift never exceeds half a
        // lag.
        const double shift = denom < 0 ? std::clamp(0.5 * (a - c) / denom, -0.5, 0.5) : 0;
        place = static_cast<double>(lag) + shift;
        return b - 0.25 * (a - c) * shift;
    };
    const auto isPeak = [&](std::size_t lag) { return r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]; };
    double best = 0, place = 0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        // First pass: the highest refined peak anywhere in the range. refine also overwrites
        // place, which this pass ignores.
        if (isPeak(lag)) best = std::max(best, refine(lag, place));
    }
    if (best < VoicedCorrelation) return 0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        // Second pass: the shortest peak within 90 % of the best wins, at its refined place. For
        // example, place 100.5 at 11025 Hz gives about 109.7 Hz.
        if (isPeak(lag) && refine(lag, place) >= 0.9 * best) return rate / place;
    }
    return 0;
}

double percentile(std::vector<double> v, double p) {
    // Nearest rank. With 5 values and p = 0.5, k = 2.5 truncates to 2. The vector is taken by
    // value, so nth_element reorders only the copy.
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

}  // namespace

std::optional<VoicedPart> measureVoicedPart(const std::vector<float>& x, int rate) {
    const auto frame = static_cast<std::size_t>(FrameSeconds * rate);
    const auto hop = static_cast<std::size_t>(HopSeconds * rate);
    if (x.size() < frame) return std::nullopt;
    // Only whole frames are counted. With 1000 samples, frame 441 and hop 55, that is (1000 - 441)
    // / 55 + 1 = 11 frames.
    const std::size_t frames = (x.size() - frame) / hop + 1;
    std::vector<double> energy(frames), pitch(frames, 0.0);
    double loudest = 0;
    for (std::size_t k = 0; k < frames; ++k) {
        double e = 0;
        for (std::size_t i = 0; i < frame; ++i) e += static_cast<double>(x[k * hop + i]) * x[k * hop + i];
        energy[k] = std::sqrt(e / static_cast<double>(frame));
        loudest = std::max(loudest, energy[k]);
    }
    for (std::size_t k = 0; k < frames; ++k) {
        if (energy[k] > QuietBelowPeak * loudest) pitch[k] = framePitch(&x[k * hop], frame, rate);
    }

    // Runs of voiced frames, bridging short gaps; keep the longest.
    const auto bridge = static_cast<std::size_t>(BridgedGapSeconds / HopSeconds);
    std::size_t bestFirst = 0, bestLast = 0, first = 0, last = 0;
    bool open = false, any = false;
    for (std::size_t k = 0; k < frames; ++k) {
        if (pitch[k] <= 0) continue;
        // The run goes on while at most `bridge` unvoiced frames lie between this voiced frame and
        // the last one.
        if (open && k - last <= bridge + 1) {
            last = k;
        } else {
            first = last = k;
            open = true;
        }
        // Only a strictly longer run replaces the kept one, so of equal runs the earliest stays.
        // Length counts from first to last voiced frame.
        if (!any || last - first > bestLast - bestFirst) {
            bestFirst = first;
            bestLast = last;
            any = true;
        }
    }
    if (!any) return std::nullopt;
    std::vector<double> voiced;
    // Bridged unvoiced frames inside the run are left out of the statistics.
    for (std::size_t k = bestFirst; k <= bestLast; ++k) {
        if (pitch[k] > 0) voiced.push_back(pitch[k]);
    }
    VoicedPart part;
    // A frame stands for the hop around its centre.
    const std::size_t centre = frame / 2;
    // For example, frame 441, hop 55 and bestFirst 10 give 550 + 220 - 27 = 743.
    part.begin = bestFirst * hop + centre - hop / 2;
    part.end = std::min(x.size(), bestLast * hop + centre + hop / 2);
    part.medianHz = percentile(voiced, 0.5);
    // A run with one voiced frame gives a spread of 0 cents.
    part.spreadCents = 1200 * std::log2(percentile(voiced, 0.9) / percentile(voiced, 0.1));
    return part;
}

}  // namespace reviv::eval
