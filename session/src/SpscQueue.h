#pragma once
// A fixed ring of `Capacity` values between one producer thread and one
// consumer thread, without locks and without allocation after construction:
// push never blocks (a full ring drops the value and says so), pop never
// waits. Producers that are serialized by a lock of their own (the note
// detector's) count as one.
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace reviv {

template <class T, std::size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "a power of two");

public:
    // Producer: false when the ring is full (the value is dropped).
    bool push(const T& value) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
        slots_[tail & (Capacity - 1)] = value;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Consumer: the oldest value, or none.
    std::optional<T> pop() noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
        const T value = slots_[head & (Capacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return value;
    }

private:
    std::array<T, Capacity> slots_{};
    // Counters that only grow (wrapping with std::size_t): tail - head values wait.
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace reviv
