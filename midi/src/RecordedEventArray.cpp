/*
 * A growable array of RecordedEvent whose allocation never throws: appends report out-of-memory as
 * false and leave the contents untouched, while swap and release exchange or drop the whole
 * buffer.
 */
#include "midi/RecordedEventArray.h"

#include <algorithm>
#include <new>
#include <utility>

namespace reviv {

bool RecordedEventArray::reserveMore(size_t count) noexcept {
    if (capacity_ - size_ >= count) return true;
    const size_t missing = count - (capacity_ - size_);
    const size_t steps = (missing + GrowthStep - 1) / GrowthStep;
    // Growth covers the shortfall in whole GrowthSteps but is at least half the current capacity:
    // a full capacity of 100 needing one more grows by the larger of GrowthStep and 50.
    const size_t newCapacity = capacity_ + std::max(steps * GrowthStep, capacity_ / 2);
    std::unique_ptr<RecordedEvent[]> grown(new (std::nothrow) RecordedEvent[newCapacity]);
    if (!grown) return false;
    std::copy_n(data_.get(), size_, grown.get());
    data_ = std::move(grown);
    capacity_ = newCapacity;
    return true;
}

bool RecordedEventArray::append(const RecordedEvent& e) noexcept {
    if (!reserveMore(1)) return false;
    data_[size_++] = e;
    return true;
}

bool RecordedEventArray::appendPair(const RecordedEvent& first, const RecordedEvent& second) noexcept {
    // Both slots are reserved first, so the pair is appended whole or not at all.
    if (!reserveMore(2)) return false;
    data_[size_++] = first;
    data_[size_++] = second;
    return true;
}

void RecordedEventArray::release() noexcept {
    data_.reset();
    size_ = 0;
    capacity_ = 0;
}

void RecordedEventArray::swap(RecordedEventArray& other) noexcept {
    data_.swap(other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

}  // namespace reviv
