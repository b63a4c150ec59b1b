#pragma once
// Small blocks for what a running level makes and drops all the time (scene objects with their
// components and behaviours, their child lists, physics bodies, sequence frames): a free list per
// size class of 16 bytes, carved from chunks that are kept, so that a steady frame that creates and
// destroys objects reuses blocks instead of asking the heap. Reusing memory changes no creation
// order, id or iteration order (nothing in the scene is ordered or hashed by address).
//
// Under AddressSanitizer the process's pool hands every request to the heap, so that the
// sanitizer sees each use after free and each double free as it does without the pool; a
// BlockPool of one's own still poisons its free blocks there.
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

namespace fx {

class BlockPool {
  public:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kMaxBlock = 1024; // larger requests go to the heap
    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    /// A block of at least `n` bytes, aligned to 16.
    void* Allocate(std::size_t n);
    /// Gives back a block of Allocate(n) (the same `n`, or one of the same size class).
    void Release(void* p, std::size_t n) noexcept;
    /// Chunks taken from the heap so far.
    std::size_t chunks() const;

  private:
    static constexpr std::size_t kClasses = kMaxBlock / kGrain;
    void Refill(std::size_t cls);
    mutable std::mutex mutex_;
    void* free_[kClasses] = {};
    void* chunks_ = nullptr; // each chunk starts with the link to the one taken before it
    std::size_t chunkCount_ = 0;
};

/// The process's pool (see above: the heap itself under AddressSanitizer).
void* PoolAllocate(std::size_t n);
void PoolRelease(void* p, std::size_t n) noexcept;
/// Blocks that remember their size (for a caller whose free has none: Bullet's allocator hooks).
void* PoolAllocateSized(std::size_t n);
void PoolReleaseSized(void* p) noexcept;

/// A standard allocator on the process's pool (containers, std::allocate_shared).
template <class T> struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if constexpr (alignof(T) > BlockPool::kGrain)
            return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
        else
            return static_cast<T*>(PoolAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (alignof(T) > BlockPool::kGrain)
            ::operator delete(p, n * sizeof(T), std::align_val_t(alignof(T)));
        else
            PoolRelease(p, n * sizeof(T));
    }
    template <class U> bool operator==(const PoolAllocator<U>&) const { return true; }
};

/// Class-scope allocation on the pool: `FX_POOLED_NEW` in a base class makes every `new` of it and
/// of its subclasses (sized delete through the virtual destructor) take a pooled block.
#define FX_POOLED_NEW                                                                                        \
    static void* operator new(std::size_t n) { return ::fx::PoolAllocate(n); }                               \
    static void operator delete(void* p, std::size_t n) noexcept { ::fx::PoolRelease(p, n); }                \
    static void* operator new(std::size_t n, std::align_val_t a) { return ::operator new(n, a); }             \
    static void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept { ::operator delete(p, n, a); }

} // namespace fx
