// Replaces glibc's allocation functions for the benchmark executable and forwards to glibc's own
// (__libc_*), counting each call. realloc to a larger block counts as an allocation; free does not.
#include "bench/support/CountingAllocator.h"

#include <atomic>
#include <cstddef>
#include <execinfo.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<std::uint64_t> gCount{0};
std::atomic<int> gTraceLeft{0};
thread_local bool tInTrace = false;

void Counted() {
    gCount.fetch_add(1, std::memory_order_relaxed);
    if (gTraceLeft.load(std::memory_order_relaxed) > 0 && !tInTrace) {
        tInTrace = true; // backtrace itself may allocate on its first call
        if (gTraceLeft.fetch_sub(1) > 0) {
            void* frames[24];
            int n = backtrace(frames, 24);
            static const char kLine[] = "--- allocation:\n";
            (void)!write(2, kLine, sizeof kLine - 1);
            backtrace_symbols_fd(frames, n, 2);
        }
        tInTrace = false;
    }
}

} // namespace

extern "C" {

void* malloc(std::size_t n) {
    Counted();
    return __libc_malloc(n);
}

void* calloc(std::size_t n, std::size_t size) {
    Counted();
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t n) {
    if (n != 0) Counted();
    return __libc_realloc(p, n);
}

void free(void* p) {
    __libc_free(p);
}

void* memalign(std::size_t align, std::size_t n) {
    Counted();
    return __libc_memalign(align, n);
}

void* aligned_alloc(std::size_t align, std::size_t n) {
    Counted();
    return __libc_memalign(align, n);
}

int posix_memalign(void** out, std::size_t align, std::size_t n) {
    Counted();
    void* p = __libc_memalign(align, n);
    if (!p) return 12; // ENOMEM
    *out = p;
    return 0;
}

} // extern "C"

namespace bench {

std::uint64_t AllocationCount() {
    return gCount.load(std::memory_order_relaxed);
}

void TraceAllocations(bool on, int limit) {
    gTraceLeft.store(on ? limit : 0);
}

} // namespace bench
