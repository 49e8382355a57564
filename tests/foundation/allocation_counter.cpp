// Kept in its own file so no caller inlines the replaced operators.
#include "tests/foundation/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace Kavel::testing {
long AllocationCount() {
  return allocations.load(std::memory_order_relaxed);
}
}  // namespace Kavel::testing
