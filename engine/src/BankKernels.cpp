// The correlation and the block update over the whole bank, as vectors of W
// notes. The one-note formulas they implement, for note i and sample x at
// block position p:
//   accRe = accRe + weightRe[p] * x;  accIm = accIm + weightIm[p] * x
// and at the end of a block, with s0, s1 the old states:
//   state0 = stateCoef00*s0 + stateCoef01*s1 + inputCoef00*accRe + inputCoef01*accIm
//   state1 = stateCoef10*s0 + stateCoef11*s1 + inputCoef10*accRe + inputCoef11*accIm
//   accRe = accIm = 0
//   power = powerDecay*power + state0*state0 + state1*state1
// each sum taken left to right and rounded to float at every step; and when
// the detector needs them, amplitude = sqrt(power).
#include "BankKernels.h"

#include "FitSweep.h"
#include "VectorOps.h"

namespace reviv {

namespace {

using simd::load;
using simd::store;

constexpr int chunksOf(int w) { return (NoteCount + w - 1) / w; }

// `Count` vectors of notes from note `first` on, their sums held in registers
// while the samples of the run go by.
template <int W, int Count>
REVIV_INLINE void correlatePass(FilterBank& b, int first, const float* x, int count, int position) {
    using F = typename simd::Lanes<W>::F;
    F re[Count];
    F im[Count];
#pragma GCC unroll 16
    for (int c = 0; c < Count; ++c) {
        re[c] = load<F>(b.accRe + first + c * W);
        im[c] = load<F>(b.accIm + first + c * W);
    }
    for (int s = 0; s < count; ++s) {
        const float xs = x[s];
        const float* wr = b.weightRe[position + s] + first;
        const float* wi = b.weightIm[position + s] + first;
#pragma GCC unroll 16
        for (int c = 0; c < Count; ++c) {
            re[c] = re[c] + load<F>(wr + c * W) * xs;
            im[c] = im[c] + load<F>(wi + c * W) * xs;
        }
    }
#pragma GCC unroll 16
    for (int c = 0; c < Count; ++c) {
        store(b.accRe + first + c * W, re[c]);
        store(b.accIm + first + c * W, im[c]);
    }
}

// Passes of `PerPass` vectors (as many as the registers hold), then the rest.
template <int W, int PerPass>
REVIV_INLINE void correlateBank(FilterBank& b, const float* x, int count, int position) {
    constexpr int chunks = chunksOf(W);
    constexpr int full = chunks / PerPass;
    for (int p = 0; p < full; ++p) correlatePass<W, PerPass>(b, p * PerPass * W, x, count, position);
    if constexpr (chunks % PerPass != 0) {
        correlatePass<W, chunks % PerPass>(b, full * PerPass * W, x, count, position);
    }
}

template <int W>
REVIV_INLINE void advanceBank(FilterBank& b, float powerDecay) {
    using F = typename simd::Lanes<W>::F;
    const F zero{};
    for (int i = 0; i < chunksOf(W) * W; i += W) {
        const F s0 = load<F>(b.state0 + i);
        const F s1 = load<F>(b.state1 + i);
        const F re = load<F>(b.accRe + i);
        const F im = load<F>(b.accIm + i);
        const F n0 = load<F>(b.stateCoef00 + i) * s0 + load<F>(b.stateCoef01 + i) * s1 +
                     load<F>(b.inputCoef00 + i) * re + load<F>(b.inputCoef01 + i) * im;
        const F n1 = load<F>(b.stateCoef10 + i) * s0 + load<F>(b.stateCoef11 + i) * s1 +
                     load<F>(b.inputCoef10 + i) * re + load<F>(b.inputCoef11 + i) * im;
        store(b.state0 + i, n0);
        store(b.state1 + i, n1);
        store(b.accRe + i, zero);
        store(b.accIm + i, zero);
        store(b.power + i, powerDecay * load<F>(b.power + i) + n0 * n0 + n1 * n1);
    }
}

// The fit's first `count` sweeps (1..Sweeps), each count its own unrolled schedule.
template <int Count = 1>
REVIV_INLINE void sweepsUpTo(FilterBank& b, bool fullModel, int count) {
    if constexpr (Count < fit::Sweeps) {
        if (count > Count) {
            sweepsUpTo<Count + 1>(b, fullModel, count);
            return;
        }
    }
    fit::sweeps<Count>(b, fullModel);
}

template <int W>
REVIV_INLINE void amplitudesOf(FilterBank& b) {
    using F = typename simd::Lanes<W>::F;
    for (int i = 0; i < chunksOf(W) * W; i += W) store(b.amplitude + i, simd::sqrt(load<F>(b.power + i)));
}

// Baseline: 4 notes per vector (SSE2 on x86-64, NEON on arm64).
void correlate4(FilterBank& b, const float* x, int count, int position) {
    correlateBank<4, 6>(b, x, count, position);
}
void advance4(FilterBank& b, float powerDecay) { advanceBank<4>(b, powerDecay); }
void amplitudes4(FilterBank& b) { amplitudesOf<4>(b); }
void sweep(FilterBank& b, bool fullModel) { fit::sweeps(b, fullModel); }
void sweepFew(FilterBank& b, bool fullModel, int count) { sweepsUpTo(b, fullModel, count); }

#if defined(__x86_64__)
__attribute__((target("avx2"))) void correlate8(FilterBank& b, const float* x, int count, int position) {
    correlateBank<8, 6>(b, x, count, position);
}
__attribute__((target("avx2"))) void advance8(FilterBank& b, float powerDecay) { advanceBank<8>(b, powerDecay); }
__attribute__((target("avx2"))) void amplitudes8(FilterBank& b) { amplitudesOf<8>(b); }
__attribute__((target("avx2"))) void sweepVex(FilterBank& b, bool fullModel) { fit::sweeps(b, fullModel); }
__attribute__((target("avx2"))) void sweepFewVex(FilterBank& b, bool fullModel, int count) {
    sweepsUpTo(b, fullModel, count);
}

__attribute__((target("avx512f"))) void correlate16(FilterBank& b, const float* x, int count, int position) {
    correlateBank<16, 6>(b, x, count, position);
}
__attribute__((target("avx512f"))) void advance16(FilterBank& b, float powerDecay) {
    advanceBank<16>(b, powerDecay);
}
__attribute__((target("avx512f"))) void amplitudes16(FilterBank& b) { amplitudesOf<16>(b); }
__attribute__((target("avx512f,avx512vl"))) void sweepEvex(FilterBank& b, bool fullModel) { fit::sweeps(b, fullModel); }
__attribute__((target("avx512f,avx512vl"))) void sweepFewEvex(FilterBank& b, bool fullModel, int count) {
    sweepsUpTo(b, fullModel, count);
}
#endif

// Widest first; the baseline runs everywhere.
struct Variants {
    BankKernels list[3];
    int count = 0;
    int chosen = 0;
};

Variants findVariants() {
    Variants v;
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
        v.list[v.count++] = BankKernels{correlate16, advance16, amplitudes16, sweepEvex, sweepFewEvex, "avx512f"};
    }
    if (__builtin_cpu_supports("avx2")) v.list[v.count++] = BankKernels{correlate8, advance8, amplitudes8, sweepVex, sweepFewVex, "avx2"};
#endif
    v.list[v.count++] = BankKernels{correlate4, advance4, amplitudes4, sweep, sweepFew, "baseline"};
    return v;
}

Variants& variants() {
    static Variants v = findVariants();
    return v;
}

}  // namespace

const BankKernels& bankKernels() {
    const Variants& v = variants();
    return v.list[v.chosen];
}

std::span<const BankKernels> availableBankKernels() {
    const Variants& v = variants();
    return {v.list, static_cast<std::size_t>(v.count)};
}

bool chooseBankKernels(std::string_view name) {
    Variants& v = variants();
    for (int k = 0; k < v.count; ++k) {
        if (name == v.list[k].name) {
            v.chosen = k;
            return true;
        }
    }
    return false;
}

}  // namespace reviv
