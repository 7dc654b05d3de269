#pragma once
// Counts the calls of the global allocation function in a test program that
// links this library: a test checks that a path allocates nothing by
// comparing the count before and after it.

namespace reviv::test {

long allocationCount() noexcept;

}  // namespace reviv::test
