#include "platform/core/JsonArena.h"

#include <algorithm>

namespace fx {

namespace {

thread_local JsonArena* tArena = nullptr;

// Every block starts with a header that says where it came from; the caller's part follows it.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::uintptr_t kFromArena = 1, kFromHeap = 2;

constexpr std::size_t Aligned(std::size_t bytes) {
    return (bytes + kHeader - 1) & ~(kHeader - 1);
}

} // namespace

void* JsonArena::Take(std::size_t bytes) {
    bytes = Aligned(bytes);
    if (static_cast<std::size_t>(end_ - at_) < bytes) {
        const std::size_t size = std::max(next_, bytes);
        blocks_.emplace_back(new std::byte[size]); // not zeroed: every node is constructed in place
        at_ = blocks_.back().get();
        end_ = at_ + size;
        next_ = std::min<std::size_t>(next_ * 2, 1024 * 1024);
    }
    void* p = at_;
    at_ += bytes;
    used_ += bytes;
    return p;
}

ArenaScope::ArenaScope(JsonArena* arena) : previous_(tArena) {
    tArena = arena;
}

ArenaScope::~ArenaScope() {
    tArena = previous_;
}

namespace arena_detail {

void* Allocate(std::size_t bytes) {
    std::byte* p;
    std::uintptr_t from;
    if (tArena) {
        p = static_cast<std::byte*>(tArena->Take(kHeader + bytes));
        from = kFromArena;
    } else {
        p = static_cast<std::byte*>(::operator new(kHeader + bytes));
        from = kFromHeap;
    }
    *reinterpret_cast<std::uintptr_t*>(p) = from;
    return p + kHeader;
}

void Free(void* p) noexcept {
    if (!p) return;
    std::byte* block = static_cast<std::byte*>(p) - kHeader;
    // A block of an arena goes back with its arena.
    if (*reinterpret_cast<std::uintptr_t*>(block) == kFromHeap) ::operator delete(block);
}

} // namespace arena_detail

} // namespace fx
