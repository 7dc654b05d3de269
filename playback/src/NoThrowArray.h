#pragma once
// Array allocation that reports failure as an empty pointer instead of throwing,
// so that sizes taken from a file end in OutOfMemory rather than a crash.
#include <cstddef>
#include <memory>
#include <new>

namespace reviv {

template <class T>
std::unique_ptr<T[]> allocateArray(std::size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

}  // namespace reviv
