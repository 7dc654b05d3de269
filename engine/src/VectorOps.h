#pragma once
// Small float vectors (the compiler's vector extension) for the bank's
// kernels: W notes side by side, each lane computed exactly as the scalar
// formula would (IEEE single precision, no fused multiply-add). Everything
// here is inlined into the kernel that uses it, so a kernel compiled for a
// wider instruction set gets the wider instructions.
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Vectors of 32 bytes and more are only ever used inside kernels compiled
// for AVX and never cross a call, so the ABI note does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#define REVIV_INLINE inline __attribute__((always_inline))

namespace reviv::simd {

// F: W floats, I: W 32-bit masks; both may alias the arrays they are read from.
template <int W>
struct Lanes {
    typedef float F __attribute__((vector_size(W * sizeof(float)), may_alias));
    typedef int32_t I __attribute__((vector_size(W * sizeof(float)), may_alias));
};

template <class V>
REVIV_INLINE V load(const void* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
REVIV_INLINE void store(void* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

// The same at an address aligned to the vector's size.
template <class V>
REVIV_INLINE V loadAligned(const void* p) {
    return *static_cast<const V*>(__builtin_assume_aligned(p, sizeof(V)));
}

template <class V>
REVIV_INLINE void storeAligned(void* p, V v) {
    *static_cast<V*>(__builtin_assume_aligned(p, sizeof(V))) = v;
}

// Bitwise select: m ? a : b, lane by lane, with m all ones or all zeros.
template <class F, class I>
REVIV_INLINE F select(I m, F a, F b) {
    return reinterpret_cast<F>((m & reinterpret_cast<I>(a)) | (~m & reinterpret_cast<I>(b)));
}

// a where m is all ones, +0 where m is 0.
template <class F, class I>
REVIV_INLINE F keep(I m, F a) {
    return reinterpret_cast<F>(m & reinterpret_cast<I>(a));
}

// a < b ? a : b, lane by lane; b where either is NaN.
template <class F>
REVIV_INLINE F lessOr(F a, F b) {
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (sizeof(F) == 16) return reinterpret_cast<F>(_mm_min_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(b)));
#endif
    return select(a < b, a, b);
}

// Correctly rounded square root of every lane (in 4-lane pieces: the
// amplitudes are taken rarely, so the width does not matter here).
template <class F>
REVIV_INLINE F sqrt(F v) {
    F r;
#if defined(__x86_64__) || defined(__i386__)
    for (std::size_t k = 0; k < sizeof(F); k += 16) {
        __m128 piece;
        std::memcpy(&piece, reinterpret_cast<const char*>(&v) + k, 16);
        piece = _mm_sqrt_ps(piece);
        std::memcpy(reinterpret_cast<char*>(&r) + k, &piece, 16);
    }
#else
    for (std::size_t l = 0; l < sizeof(F) / sizeof(float); ++l) r[l] = std::sqrt(v[l]);
#endif
    return r;
}

}  // namespace reviv::simd
