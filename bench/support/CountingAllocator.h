#pragma once
// A counting heap for the benchmarks: fendrix_bench replaces malloc and its family (operator new
// goes through malloc), so every allocation of the process is counted, Bullet's and SQLite's too.
#include <cstdint>

namespace bench {

/// Allocations (malloc, calloc, realloc, aligned and posix_memalign) since the process started.
std::uint64_t AllocationCount();

/// While on, every allocation prints its call stack to stderr (at most `limit` of them), to find
/// where allocations come from; off by default.
void TraceAllocations(bool on, int limit = 20);

} // namespace bench
