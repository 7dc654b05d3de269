/*
 * Checks that RecordedEventArray keeps every appended event in order through repeated growth and
 * grows in few steps. It also checks that swap hands over its contents, release frees its storage,
 * and the room made by reserveMore is kept.
 */
#include <gtest/gtest.h>

#include "midi/RecordedEventArray.h"

namespace reviv {
namespace {

TEST(RecordedEventArrayTest, KeepsEveryEventThroughGrowth) {
    RecordedEventArray events;
    size_t growths = 0;
    size_t capacity = events.capacity();
    for (uint32_t k = 0; k < 100000; ++k) {
        // Every third k appends two events at once and the others append one. The initialisers are
        // time, message and level, as the checks below read them.
        const bool ok = k % 3 == 0 ? events.appendPair({k, k + 1, 0.5f}, {k, k + 2, 0.25f})
                                   : events.append({k, k, static_cast<float>(k)});
        ASSERT_TRUE(ok);
        if (events.capacity() != capacity) {
            ++growths;
            capacity = events.capacity();
        }
    }
    size_t at = 0;
    for (uint32_t k = 0; k < 100000; ++k) {
        if (k % 3 == 0) {
            ASSERT_EQ(events[at].message, k + 1);
            ASSERT_EQ(events[at + 1].message, k + 2);
            ASSERT_EQ(events[at + 1].level, 0.25f);
            at += 2;
        } else {
            ASSERT_EQ(events[at].time, k);
            ASSERT_EQ(events[at].level, static_cast<float>(k));
            at += 1;
        }
    }
    EXPECT_EQ(events.size(), at);
    // Growth in proportion to the size: a long recording does not copy its
    // events over and over on the detector's thread.
    EXPECT_LT(growths, 30u);

    RecordedEventArray other;
    other.swap(events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(other.size(), at);
    // After release the array is empty with capacity 0, yet it still accepts an append.
    other.release();
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(other.capacity(), 0u);
    EXPECT_TRUE(other.append({1, 2, 3.0f}));
    EXPECT_EQ(other[0].message, 2u);
}

TEST(RecordedEventArrayTest, ReserveMakesRoomAheadOfAppends) {
    RecordedEventArray events;
    // reserveMore(1000) makes room for at least 1000 appends, so filling that room must not change
    // the capacity.
    ASSERT_TRUE(events.reserveMore(1000));
    const size_t capacity = events.capacity();
    EXPECT_GE(capacity, 1000u);
    for (uint32_t k = 0; k < 1000; ++k) ASSERT_TRUE(events.append({k, k, 0.0f}));
    EXPECT_EQ(events.capacity(), capacity);  // no growth while filling the room
}

}  // namespace
}  // namespace reviv
