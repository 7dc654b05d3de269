#include "SpscQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace reviv {
namespace {

TEST(SpscQueue, KeepsOrderDropsWhenFullAndWrapsAround) {
    SpscQueue<int, 4> queue;
    EXPECT_FALSE(queue.pop());
    for (int round = 0; round < 3; ++round) {  // the counters pass the ring's end
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.push(10 * round + i));
        EXPECT_FALSE(queue.push(99)) << "full: dropped";
        for (int i = 0; i < 4; ++i) EXPECT_EQ(queue.pop(), 10 * round + i);
        EXPECT_FALSE(queue.pop());
    }
}

// One thread pushes, the other pops, as the detector's thread and the
// session's: every value arrives once and in order.
TEST(SpscQueue, AProducerAndAConsumerThread) {
    constexpr int Count = 200000;
    SpscQueue<int, 64> queue;
    std::thread producer([&] {
        for (int i = 0; i < Count;)
            if (queue.push(i)) ++i;
    });
    std::vector<int> received;
    received.reserve(Count);
    while (static_cast<int>(received.size()) < Count)
        if (const std::optional<int> v = queue.pop()) received.push_back(*v);
    producer.join();
    for (int i = 0; i < Count; ++i) ASSERT_EQ(received[static_cast<size_t>(i)], i);
    EXPECT_FALSE(queue.pop());
}

}  // namespace
}  // namespace reviv
