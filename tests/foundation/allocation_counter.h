#pragma once
// The foundation test binary replaces the global operator new to count heap allocations, so a
// test can show that a hot path allocates nothing.

namespace Kavel::testing {
long AllocationCount();  // allocations through operator new since the program started
}  // namespace Kavel::testing
