#pragma once
// A broken invariant ends the run at once, so that the fuzzer keeps the input
// and a regression test that feeds it fails.
#include <cstdio>
#include <cstdlib>

namespace reviv::fuzz {

inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

}  // namespace reviv::fuzz
