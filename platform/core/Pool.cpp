/*
 * Serves small blocks from one free list per size class and passes larger requests to the heap. A
 * free block holds the link to the next one in its own first bytes, so the lists need no extra
 * memory. Allocate pops the head, calling Refill when the list is empty, and Release pushes the
 * block back; one mutex guards both. Chunks are returned only by the destructor.
 */
#include "platform/core/Pool.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define FX_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FX_POOL_ASAN 1
#endif
#endif

#ifdef FX_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define FX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FX_POISON(p, n) ((void)(p), (void)(n))
#define FX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace fx {

namespace {

constexpr std::size_t kChunkBytes = 16 * 1024;
constexpr std::size_t kChunkHeader = BlockPool::kGrain; // the link to the previous chunk

// Sizes 1 to 16 give class 0, 17 gives 1 and 1024 gives 63; a request for 0 bytes shares class 0.
std::size_t ClassOf(std::size_t n) {
    return n == 0 ? 0 : (n - 1) / BlockPool::kGrain;
}
std::size_t BlockSize(std::size_t cls) {
    return (cls + 1) * BlockPool::kGrain;
}

} // namespace

BlockPool::~BlockPool() {
    for (void* c = chunks_; c;) {
        FX_UNPOISON(c, kChunkHeader);
        // The link lies inside the chunk, so it is read before the chunk is deleted.
        void* next = *static_cast<void**>(c);
        ::operator delete(c);
        c = next;
    }
}

void BlockPool::Refill(std::size_t cls) {
    const std::size_t size = BlockSize(cls);
    // A 16-byte class gets 1024 blocks from a chunk, a 1024-byte class 16.
    std::size_t count = kChunkBytes / size;
    if (count < 8) count = 8;
    auto* chunk = static_cast<unsigned char*>(::operator new(kChunkHeader + count * size));
    *reinterpret_cast<void**>(chunk) = chunks_;
    chunks_ = chunk;
    ++chunkCount_;
    // Thread the blocks onto the free list, the first block at its head.
    unsigned char* blocks = chunk + kChunkHeader;
    for (std::size_t i = count; i-- > 0;) {
        unsigned char* b = blocks + i * size;
        *reinterpret_cast<void**>(b) = free_[cls];
        free_[cls] = b;
    }
    // Poisoning comes after the loop because the links are written into these same blocks.
    FX_POISON(blocks, count * size);
}

void* BlockPool::Allocate(std::size_t n) {
    if (n > kMaxBlock) return ::operator new(n);
    const std::size_t cls = ClassOf(n);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_[cls]) Refill(cls);
    void* b = free_[cls];
    // Unpoisoned before the next line reads the link stored in the block.
    FX_UNPOISON(b, BlockSize(cls));
    free_[cls] = *static_cast<void**>(b);
    return b;
}

void BlockPool::Release(void* p, std::size_t n) noexcept {
    if (!p) return;
    // The size alone tells a heap block from a pooled one, so the caller's `n` must lead to the
    // same choice as in Allocate.
    if (n > kMaxBlock) {
        ::operator delete(p, n);
        return;
    }
    const std::size_t cls = ClassOf(n);
    std::lock_guard<std::mutex> lock(mutex_);
#ifdef FX_POOL_ASAN
    if (__asan_address_is_poisoned(p)) {
        std::fprintf(stderr, "BlockPool: block %p released twice (or never handed out)\n", p);
        std::abort();
    }
#endif
    *static_cast<void**>(p) = free_[cls];
    free_[cls] = p;
    FX_POISON(p, BlockSize(cls));
}

std::size_t BlockPool::chunks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return chunkCount_;
}

#ifdef FX_POOL_ASAN

void* PoolAllocate(std::size_t n) {
    return ::operator new(n);
}
void PoolRelease(void* p, std::size_t n) noexcept {
    ::operator delete(p, n);
}

#else

namespace {
// Never destroyed: objects may go back to it while statics are torn down at exit.
BlockPool& Process() {
    static BlockPool* pool = new BlockPool;
    return *pool;
}
} // namespace

void* PoolAllocate(std::size_t n) {
    return Process().Allocate(n);
}
void PoolRelease(void* p, std::size_t n) noexcept {
    Process().Release(p, n);
}

#endif

// The total size sits in front of the caller's part, in a whole grain so that the 16-byte
// alignment is kept. For n = 100 the request is 116 bytes, which takes a 128-byte block; from n =
// 1009 on, the total passes kMaxBlock and goes to the heap.
void* PoolAllocateSized(std::size_t n) {
    auto* b = static_cast<unsigned char*>(PoolAllocate(n + BlockPool::kGrain));
    *reinterpret_cast<std::size_t*>(b) = n + BlockPool::kGrain;
    return b + BlockPool::kGrain;
}

void PoolReleaseSized(void* p) noexcept {
    if (!p) return;
    auto* b = static_cast<unsigned char*>(p) - BlockPool::kGrain;
    PoolRelease(b, *reinterpret_cast<std::size_t*>(b));
}

} // namespace fx
