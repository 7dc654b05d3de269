#pragma once
// The growable array of one recording's events. It grows by at least 1000
// events and at least half its size, so that appends stay amortised constant
// time however long a recording runs. It never throws: when memory runs out an
// append fails and reports it, and what was stored stays intact.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "midi/RecordedEvent.h"

namespace reviv {

class RecordedEventArray {
public:
    static constexpr size_t GrowthStep = 1000;

    size_t size() const noexcept { return size_; }
    size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    RecordedEvent* data() noexcept { return data_.get(); }
    const RecordedEvent* data() const noexcept { return data_.get(); }
    const RecordedEvent& operator[](size_t i) const noexcept { return data_[i]; }
    // The newest event; the array must not be empty.
    const RecordedEvent& back() const noexcept { return data_[size_ - 1]; }
    // Drops the newest event, keeping the storage.
    void removeLast() noexcept {
        if (size_ > 0) --size_;
    }

    // Appends one event; false when the array could not grow.
    bool append(const RecordedEvent& e) noexcept;
    // Appends both events or neither; false when the array could not grow.
    bool appendPair(const RecordedEvent& first, const RecordedEvent& second) noexcept;
    // Makes room for at least `count` more events without another growth.
    bool reserveMore(size_t count) noexcept;
    // Empties the array and releases its storage.
    void release() noexcept;
    void swap(RecordedEventArray& other) noexcept;

private:
    std::unique_ptr<RecordedEvent[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace reviv
