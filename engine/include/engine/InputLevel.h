#pragma once
// The input level of the automatic analysis: the same performance should give
// the same notes whether it was recorded at -40 or at -1 dBFS.
//
// LevelMeter measures a whole file before it is converted: the peaks of
// 40 ms frames go into a histogram, and the level is that of the loudest
// frames, leaving out the top 0.5 % (clicks, a knock on the microphone);
// a file that is all background (noise, no dynamics) is not raised into
// notes, unless its frames are periodic: then it is a held note, a drone or
// a clip cut from inside a performance, and is measured as music.
// AutoGain follows a live input causally: a fast attack when it gets louder,
// a held and slow rise when it gets quieter, and no rise at all while the
// input is near its own noise floor, so that a pause does not lift the
// background into notes.
//
// Both are fixed in size and allocate nothing; samples are in the 16-bit
// scale (full scale 32767). Neither is thread-safe: one thread feeds each.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace reviv {

// The level the loudest frames are brought to: -4 dBFS, the level the
// settings were chosen at.
inline constexpr float AutoLevelTarget = 20675.0f;
// The largest and smallest gain either applies: +48 dB and -12 dB.
inline constexpr float AutoGainMax = 251.19f;
inline constexpr float AutoGainMin = 0.25f;
// Engine samples per level frame (40 ms).
inline constexpr int LevelFrame = 441;

class LevelMeter {
public:
    // Samples at `rate` per second: a file's own frames may be measured
    // before they are resampled.
    explicit LevelMeter(int rate = 11025)
        : frameLength_(std::max(1, rate * LevelFrame / 11025)),
          decimation_(std::max(1, (rate + 11025 / 2) / 11025)),
          keptRate_(rate / decimation_) {}
    void clear();
    void add(const float* samples, std::size_t count);
    // Peak of the loudest frames (the top 0.5 %, at least one frame, left
    // out) in the 16-bit scale; 0 when nothing above -100 dBFS was heard.
    float level() const;
    // The gain that brings level() to AutoLevelTarget, within
    // [AutoGainMin, AutoGainMax]; 1 for silence.
    float gain() const;

    // Whether most of the kept frames are periodic (a tone, not noise).
    bool periodic() const;

private:
    void closeFrame();
    // The frame that just closed, when it was kept: a fuller store keeps
    // every other of its frames and then every other frame of the file.
    void keepFrame();
    // Samples of a kept frame, averaged down into it.
    void keepSamples(const float* samples, std::size_t count);
    // The periodicity of one kept frame: the least cumulative mean
    // normalised difference over the lags of 50 Hz and up (0: periodic,
    // about 1: noise).
    float aperiodicity(const float* x, int n) const;

    static constexpr int BinsPerDb = 4;
    static constexpr int LowDb = -100;  // relative to full scale
    static constexpr int HighDb = 12;   // decoded floats may exceed full scale
    static constexpr int BinCount = (HighDb - LowDb) * BinsPerDb;
    std::array<uint32_t, BinCount> bins_{};
    uint64_t frames_ = 0;
    float framePeak_ = 0;
    int frameFill_ = 0;
    int frameLength_;

    // Frames spread over the file, averaged down to about 11025 samples a
    // second, for the periodicity of a file without dynamics.
    static constexpr int KeptFrames = 24;
    std::array<std::array<float, LevelFrame>, KeptFrames> kept_{};
    std::array<int, KeptFrames> keptLength_{};
    int keptCount_ = 0;
    uint64_t keepStride_ = 1;  // every this many frames one is kept
    bool keeping_ = true;      // the current frame is one of them
    int decimation_;
    int keptRate_;
    float decimationSum_ = 0;
    int decimationFill_ = 0;
    int keptFill_ = 0;  // samples of the current frame in kept_[keptCount_]
};

class AutoGain {
public:
    AutoGain() { reset(); }
    // Back to the start: unity gain, no level and no noise floor heard.
    void reset();
    // Scales `count` samples from `in` into `out` (may be the same buffer).
    void process(const float* in, float* out, std::size_t count);
    float gain() const { return gain_; }

private:
    void closeFrame();

    float gain_ = 1;
    float targetGain_ = 1;
    float envelope_ = 0;   // peak follower of the input's frames
    float floor_ = 0;      // slow minimum follower: the background
    float framePeak_ = 0;
    int frameFill_ = 0;
    int holdFrames_ = 0;   // frames left before the envelope may fall
    int activeRun_ = 0;    // frames in a row clearly above the background
    bool heard_ = false;   // a frame clearly above the background came
};

}  // namespace reviv
