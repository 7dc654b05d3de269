/*
 * Checks sortRecordedEvents in two ways: the result must be ordered by sortsBefore, and events
 * with equal keys must land exactly where a plain recursive quicksort puts them. Each event
 * carries its note number in the message's second byte. The random test also tags each event with
 * its index in level, so equal events can be told apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "midi/EventSort.h"

namespace reviv {
namespace {

// The quicksort exactly as described for recorded events, plainly recursive:
// the reference for the order of events with equal keys.
void referenceSort(std::vector<RecordedEvent>& a, ptrdiff_t lo, ptrdiff_t hi) {
    if (lo >= hi) return;
    if (hi == lo + 1) {
        if (sortsBefore(a[hi], a[lo])) std::swap(a[lo], a[hi]);
        return;
    }
    const RecordedEvent pivot = a[lo];
    ptrdiff_t i = lo + 1, j = hi;
    // i stops at the first element not before the pivot and j at the last one before it; swapping
    // them grows both sides.
    while (i < j) {
        while (i < j && sortsBefore(a[i], pivot)) ++i;
        while (i < j && !sortsBefore(a[j], pivot)) --j;
        std::swap(a[i], a[j]);
    }
    ptrdiff_t p = i;
    // The scans meet on an element that may belong on either side; if it sorts after the pivot,
    // the pivot takes the slot just left of it.
    if (sortsBefore(pivot, a[i])) p = i - 1;
    std::swap(a[lo], a[p]);
    referenceSort(a, lo, p - 1);
    referenceSort(a, p + 1, hi);
}

RecordedEvent ev(uint32_t time, uint8_t status, uint8_t note) {
    return RecordedEvent{time, status | (uint32_t{note} << 8), 0.0f};
}

TEST(EventSortTest, OrdersByTimeThenNoteOnBeforeNoteOff) {
    std::vector<RecordedEvent> events = {ev(30, 0x80, 1), ev(10, 0x80, 2), ev(30, 0x90, 3),
                                         ev(20, 0x91, 4), ev(20, 0x90, 5), ev(0, 0x80, 6)};
    sortRecordedEvents(events.data(), events.size());
    // Time orders first; at time 30 the note-on (3) comes before the note-off (1).
    const std::vector<uint8_t> notes = {6, 2, 4, 5, 3, 1};
    ASSERT_EQ(events.size(), notes.size());
    for (size_t k = 0; k < notes.size(); ++k) EXPECT_EQ((events[k].message >> 8) & 0xFF, notes[k]) << k;
}

TEST(EventSortTest, EqualKeysEndInTheQuicksortsOrder) {
    // Traced by hand: the pivot A lands behind C, which the partition moved
    // to the front; a stable sort would give D, A, B, C.
    std::vector<RecordedEvent> events = {ev(5, 0x90, 'A'), ev(5, 0x90, 'B'), ev(5, 0x90, 'C'), ev(1, 0x90, 'D')};
    // The partition swaps D with B, then the pivot swaps with C in the third slot, giving C D A B;
    // the two-element case then puts D before C.
    sortRecordedEvents(events.data(), events.size());
    std::string order;
    for (const auto& e : events) order += static_cast<char>((e.message >> 8) & 0xFF);
    EXPECT_EQ(order, "DCAB");
}

TEST(EventSortTest, MatchesTheRecursiveQuicksortOnRandomInput) {
    // A fixed seed gives every run the same inputs.
    std::mt19937 random(1234);
    struct Shape {
        size_t count;
        uint32_t timeRange;  // small ranges give many equal keys
        bool nearlySorted;
    };
    const Shape shapes[] = {{0, 10, false},   {1, 10, false},    {2, 1, false},    {3, 2, false},
                            {17, 4, false},   {200, 20, false},  {1000, 50, true}, {1000, 100000, false},
                            {2000, 3, false}, {3000, 1000, true}};
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 5; ++round) {
            std::vector<RecordedEvent> events;
            for (size_t k = 0; k < shape.count; ++k) {
                // Nearly sorted times rise with k, plus a jitter of 0 to 7.
                const uint32_t time = shape.nearlySorted
                                          ? static_cast<uint32_t>(k * shape.timeRange / shape.count + random() % 8)
                                          : static_cast<uint32_t>(random() % shape.timeRange);
                // Each event is a note-on or note-off, on channel 0 or 1.
                const uint8_t status = (random() % 2 ? 0x90 : 0x80) | (random() % 2);
                events.push_back(ev(time, status, static_cast<uint8_t>(k % 128)));
                events.back().level = static_cast<float>(k);  // tells equal events apart
            }
            std::vector<RecordedEvent> expected = events;
            // For count 0, hi is -1 and the reference returns at once.
            referenceSort(expected, 0, static_cast<ptrdiff_t>(expected.size()) - 1);
            sortRecordedEvents(events.data(), events.size());
            ASSERT_TRUE(std::is_sorted(events.begin(), events.end(), sortsBefore));
            for (size_t k = 0; k < events.size(); ++k) {
                ASSERT_EQ(events[k].time, expected[k].time) << shape.count << " at " << k;
                ASSERT_EQ(events[k].message, expected[k].message) << shape.count << " at " << k;
                ASSERT_EQ(events[k].level, expected[k].level) << shape.count << " at " << k;
            }
        }
    }
}

}  // namespace
}  // namespace reviv
