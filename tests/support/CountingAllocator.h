#pragma once
// Counts the heap allocations of the whole test binary (operator new is replaced once, in
// CountingAllocator.cpp), so a test can show that a steady frame allocates nothing.

namespace rv::test {

long AllocationCount();

} // namespace rv::test
