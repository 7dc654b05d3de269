// Level measurement of a file and the live input's automatic gain.
#include "engine/InputLevel.h"

#include <algorithm>
#include <cmath>

namespace reviv {

namespace {

// Frame peaks count as the background's when they are no more than this
// above the floor follower; a frame above it is someone playing.
constexpr float ActiveOverFloor = 4.0f;  // 12 dB
// The background is never brought above this peak (-36 dBFS): a quiet
// player over a loud background gets less than the full gain rather than
// the background turned into notes.
constexpr float NoiseCeiling = 520.0f;
// A file whose loud frames are less than this above its quiet ones (12 dB)
// holds no playing, only a steady background.
constexpr float SteadyRange = 4.0f;
// Quieter than this (-90 dBFS) is digital silence or dither.
constexpr float SilentPeak = 1.0f;
// A frame whose least normalised difference is below this repeats itself: a
// tone. Noise of any colour stays near 1.
constexpr float PeriodicFrame = 0.3f;
// The lowest fundamental the periodicity looks for.
constexpr int LowestPeriodicHz = 50;

float clampGain(float g) { return std::clamp(g, AutoGainMin, AutoGainMax); }

}  // namespace

// --- LevelMeter ---------------------------------------------------------------

void LevelMeter::clear() {
    bins_.fill(0);
    frames_ = 0;
    framePeak_ = 0;
    frameFill_ = 0;
    keptCount_ = 0;
    keepStride_ = 1;
    keeping_ = true;
    decimationSum_ = 0;
    decimationFill_ = 0;
    keptFill_ = 0;
}

void LevelMeter::add(const float* samples, std::size_t count) {
    while (count > 0) {
        const auto n = std::min(count, static_cast<std::size_t>(frameLength_ - frameFill_));
        float peak = framePeak_;
        for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(samples[i]));
        framePeak_ = peak;
        if (keeping_) keepSamples(samples, n);
        samples += n;
        count -= n;
        frameFill_ += static_cast<int>(n);
        if (frameFill_ == frameLength_) closeFrame();
    }
}

void LevelMeter::keepSamples(const float* samples, std::size_t count) {
    auto& frame = kept_[static_cast<std::size_t>(keptCount_)];
    for (std::size_t i = 0; i < count; ++i) {
        decimationSum_ += samples[i];
        if (++decimationFill_ < decimation_) continue;
        if (keptFill_ < LevelFrame) frame[static_cast<std::size_t>(keptFill_++)] = decimationSum_ / static_cast<float>(decimation_);
        decimationSum_ = 0;
        decimationFill_ = 0;
    }
}

void LevelMeter::keepFrame() {
    keptLength_[static_cast<std::size_t>(keptCount_)] = keptFill_;
    keptFill_ = 0;
    decimationSum_ = 0;
    decimationFill_ = 0;
    if (++keptCount_ < KeptFrames) return;
    for (int k = 0; k < KeptFrames / 2; ++k) {
        kept_[static_cast<std::size_t>(k)] = kept_[static_cast<std::size_t>(2 * k)];
        keptLength_[static_cast<std::size_t>(k)] = keptLength_[static_cast<std::size_t>(2 * k)];
    }
    keptCount_ = KeptFrames / 2;
    keepStride_ *= 2;
}

float LevelMeter::aperiodicity(const float* x, int n) const {
    const int maxLag = std::min(n / 2, keptRate_ / LowestPeriodicHz);
    const int window = n - maxLag;
    if (maxLag < 4) return 1;
    float least = 1;
    double running = 0;
    for (int lag = 1; lag <= maxLag; ++lag) {
        double d = 0;
        for (int j = 0; j < window; ++j) {
            const double diff = static_cast<double>(x[j]) - x[j + lag];
            d += diff * diff;
        }
        running += d;
        // The first lags show only how smooth the signal is.
        if (lag >= 2 && running > 0) least = std::min(least, static_cast<float>(d * lag / running));
    }
    return least;
}

bool LevelMeter::periodic() const {
    int periodicFrames = 0;
    int frames = 0;
    for (int k = 0; k < keptCount_; ++k) {
        const int n = keptLength_[static_cast<std::size_t>(k)];
        if (n < LevelFrame / 2) continue;
        ++frames;
        if (aperiodicity(kept_[static_cast<std::size_t>(k)].data(), n) < PeriodicFrame) ++periodicFrames;
    }
    return frames > 0 && 2 * periodicFrames > frames;
}

void LevelMeter::closeFrame() {
    if (keeping_) keepFrame();
    if (framePeak_ > 0) {
        const double db = 20.0 * std::log10(static_cast<double>(framePeak_) / 32767.0);
        const int bin = static_cast<int>(std::floor((db - LowDb) * BinsPerDb));
        if (bin >= 0) {
            ++bins_[static_cast<std::size_t>(std::min(bin, BinCount - 1))];
        }
    }
    ++frames_;
    framePeak_ = 0;
    frameFill_ = 0;
    keeping_ = frames_ % keepStride_ == 0;
}

float LevelMeter::level() const {
    // A last, partial frame counts when it is all there is.
    LevelMeter whole = *this;
    if (whole.frameFill_ > 0 && (whole.frames_ == 0 || whole.frameFill_ >= frameLength_ / 2)) whole.closeFrame();
    uint64_t heard = 0;
    for (uint32_t n : whole.bins_) heard += n;
    if (heard == 0) return 0;
    const uint64_t skip = std::max<uint64_t>(whole.frames_ / 200, 1);
    uint64_t seen = 0;
    for (int b = BinCount - 1; b >= 0; --b) {
        seen += whole.bins_[static_cast<std::size_t>(b)];
        // The loudest frame stands when it is the only one.
        if (seen > skip || (b == 0 || seen == heard)) {
            const double db = LowDb + (b + 0.5) / BinsPerDb;
            return static_cast<float>(32767.0 * std::pow(10.0, db / 20.0));
        }
    }
    return 0;
}

float LevelMeter::gain() const {
    const float peak = level();
    if (peak < SilentPeak) return 1;
    // The background: the frame peak a tenth of the frames stay under.
    LevelMeter whole = *this;
    if (whole.frameFill_ > 0 && whole.frames_ == 0) whole.closeFrame();
    uint64_t heard = 0;
    for (uint32_t n : whole.bins_) heard += n;
    const uint64_t quiet = std::max<uint64_t>(whole.frames_ / 10, 1);
    float floor = 0;
    if (whole.frames_ - heard < quiet) {  // fewer silent frames than a tenth
        uint64_t seen = whole.frames_ - heard;
        for (int b = 0; b < BinCount; ++b) {
            seen += whole.bins_[static_cast<std::size_t>(b)];
            if (seen >= quiet) {
                const double db = LowDb + (b + 0.5) / BinsPerDb;
                floor = static_cast<float>(32767.0 * std::pow(10.0, db / 20.0));
                break;
            }
        }
    }
    // Scaled by the file's own level alone, so that a quieter copy of the
    // same file gets the same samples. A file without dynamics (noise, a
    // hum) has no player to bring up: its background stays below the
    // ceiling.
    float g = AutoLevelTarget / peak;
    if (floor > 0 && peak < SteadyRange * floor && !whole.periodic()) g = std::min(g, NoiseCeiling / floor);
    return clampGain(g);
}

// --- AutoGain -----------------------------------------------------------------

namespace {

constexpr int HoldFrames = 38;               // 1.5 s before a quieter input lifts the gain
constexpr float ReleasePerFrame = 0.9863f;   // then -3 dB per second
constexpr float FloorRisePerFrame = 1.0116f; // the background may rise 2.5 dB per second
constexpr int LongActiveRun = 250;           // 10 s without a pause

}  // namespace

void AutoGain::reset() {
    gain_ = 1;
    targetGain_ = 1;
    envelope_ = 0;
    floor_ = 0;
    framePeak_ = 0;
    frameFill_ = 0;
    holdFrames_ = 0;
    activeRun_ = 0;
    heard_ = false;
}

void AutoGain::process(const float* in, float* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float x = in[i];
        framePeak_ = std::max(framePeak_, std::fabs(x));
        // The gain glides to its target (40 ms time constant): no step.
        gain_ += (targetGain_ - gain_) * (1.0f / LevelFrame);
        out[i] = x * gain_;
        if (++frameFill_ == LevelFrame) closeFrame();
    }
}

void AutoGain::closeFrame() {
    const float p = framePeak_;
    framePeak_ = 0;
    frameFill_ = 0;
    const bool active = p >= SilentPeak && floor_ > 0 && p > floor_ * ActiveOverFloor;
    activeRun_ = active ? activeRun_ + 1 : 0;
    if (floor_ == 0 || p < floor_) {
        floor_ = std::max(p, SilentPeak * 0.1f);
    } else if (!active || activeRun_ > LongActiveRun) {
        // Playing does not lift the floor, unless it never pauses: then it
        // is the background that got louder.
        floor_ *= FloorRisePerFrame;
    }
    if (active && p > envelope_) {
        envelope_ = p;
        holdFrames_ = HoldFrames;
        heard_ = true;
    } else if (holdFrames_ > 0) {
        --holdFrames_;
    } else if (active) {
        envelope_ = std::max(envelope_ * ReleasePerFrame, p);
    }
    if (!heard_) return;
    float g = std::min(AutoLevelTarget / envelope_, NoiseCeiling / floor_);
    g = std::max(g, std::min(1.0f, AutoLevelTarget / envelope_));
    targetGain_ = clampGain(g);
}

}  // namespace reviv
