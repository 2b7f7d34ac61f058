// Counts the heap allocations the calling thread makes, so a benchmark (or a test) can show that a
// steady frame allocates nothing. Every way into the heap is seen: malloc, calloc, realloc,
// reallocarray, aligned_alloc, posix_memalign, memalign, valloc, and every form of operator new
// (plain, array, nothrow, aligned). The count is per thread, so the threads a GL driver or a
// benchmark library start never add to the measured one's; a section that calls into code that is
// not ours on the measured thread (the GL driver's own allocations in a submit) can be left out with
// a NotCounted scope. Linked into the benchmark binaries and the allocation test only.
//
//   const uint64_t before = bench::allocationCount();
//   world.frame(dt);
//   { bench::NotCounted driver; renderer.submit(); }
//   const uint64_t made = bench::allocationCount() - before;
#pragma once

#include <cstdint>

namespace sbs::bench {

// This thread's allocations so far, NotCounted sections excepted.
uint64_t allocationCount();

// False where a sanitizer owns malloc and friends: then only operator new is counted (C++ code
// allocates through it; C code and libraries calling malloc are not seen).
bool countsCAllocations();

// While one lives, this thread's allocations are not counted. Nests.
class NotCounted {
 public:
  NotCounted();
  ~NotCounted();
  NotCounted(const NotCounted&) = delete;
  NotCounted& operator=(const NotCounted&) = delete;
};

}  // namespace sbs::bench
