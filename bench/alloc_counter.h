// Counts heap allocations made by this process, so a benchmark can show that a steady frame
// allocates nothing. Linked into the benchmark binary only.
#pragma once

#include <cstdint>

namespace sbs::bench {
uint64_t allocationCount();
}  // namespace sbs::bench
