#include "midi/EventSort.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace reviv {
namespace {

// Places the pivot (the first element) and returns its final index.
ptrdiff_t partition(RecordedEvent* a, ptrdiff_t lo, ptrdiff_t hi) noexcept {
    const RecordedEvent pivot = a[lo];
    ptrdiff_t i = lo + 1;
    ptrdiff_t j = hi;
    while (i < j) {
        while (i < j && sortsBefore(a[i], pivot)) ++i;
        while (i < j && !sortsBefore(a[j], pivot)) --j;
        std::swap(a[i], a[j]);
    }
    if (!sortsBefore(pivot, a[i])) {
        std::swap(a[lo], a[i]);
        return i;
    }
    std::swap(a[lo], a[i - 1]);
    return i - 1;
}

// The recursive quicksort run with an explicit stack: the two halves of a
// partition are independent, so the order in which they are sorted does not
// change the result. Working on the smaller half first and keeping the larger
// one on the stack bounds the stack by log2(count) entries, where plain
// recursion on nearly sorted input would go one level deep per event.
void quicksort(RecordedEvent* events, size_t count) noexcept {
    struct Range {
        ptrdiff_t lo, hi;
    };
    Range stack[64];
    int depth = 0;
    stack[depth++] = {0, static_cast<ptrdiff_t>(count) - 1};
    while (depth > 0) {
        Range r = stack[--depth];
        for (;;) {
            if (r.lo >= r.hi) break;
            if (r.hi == r.lo + 1) {
                if (sortsBefore(events[r.hi], events[r.lo])) std::swap(events[r.lo], events[r.hi]);
                break;
            }
            const ptrdiff_t p = partition(events, r.lo, r.hi);
            const Range left{r.lo, p - 1};
            const Range right{p + 1, r.hi};
            if (left.hi - left.lo < right.hi - right.lo) {
                stack[depth++] = right;
                r = left;
            } else {
                stack[depth++] = left;
                r = right;
            }
        }
    }
}

uint64_t keyOf(const RecordedEvent& e) noexcept {
    return (static_cast<uint64_t>(e.time) << 8) | (0xFFu - (e.message & 0xFFu));
}

// True when no two events share both keys: then every correct sort gives the
// same order.
bool keysDistinct(const RecordedEvent* events, size_t count) noexcept {
    std::unique_ptr<uint64_t[]> keys(new (std::nothrow) uint64_t[count]);
    if (!keys) return false;
    for (size_t k = 0; k < count; ++k) keys[k] = keyOf(events[k]);
    std::sort(keys.get(), keys.get() + count);
    return std::adjacent_find(keys.get(), keys.get() + count) == keys.get() + count;
}

}  // namespace

void sortRecordedEvents(RecordedEvent* events, size_t count) noexcept {
    if (count < 2) return;
    // The quicksort takes nearly quadratic time on nearly ordered input, which
    // recordings are; its own order only matters among events with equal keys.
    if (keysDistinct(events, count)) {
        std::sort(events, events + count, sortsBefore);
        return;
    }
    quicksort(events, count);
}

}  // namespace reviv
