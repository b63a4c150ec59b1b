#pragma once
// Parsed JSON that lives in a bump arena. A content document is parsed into tens of thousands of
// small nodes (objects, members, arrays) that all die together when the load is done; taking them
// from an arena instead of the heap one by one makes parsing quicker and freeing them nearly free.
//
// ArenaJson is nlohmann's DOM with ArenaAllocator: while a JsonArena is in scope on a thread
// (ArenaScope), every node made on that thread comes from it; a node made with no arena in scope
// comes from the heap. Each block is marked with where it came from, so any node may be freed on
// any thread at any time: a node of an arena is only given back with the whole arena, which must
// outlive the documents parsed into it. Texts longer than the short-string buffer still use the
// heap (the document's destructor frees them).
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace fx {

class JsonArena {
  public:
    /// `firstBlock`: bytes of the first block (a document's DOM takes a few times its text).
    explicit JsonArena(std::size_t firstBlock = 16 * 1024) : next_(firstBlock < 1024 ? 1024 : firstBlock) {}
    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;
    /// `bytes` aligned to alignof(std::max_align_t).
    void* Take(std::size_t bytes);
    /// Bytes handed out so far (for the tests).
    std::size_t used() const { return used_; }

  private:
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* at_ = nullptr;
    std::byte* end_ = nullptr;
    std::size_t next_;
    std::size_t used_ = 0;
};

/// Makes `arena` the current one of this thread until the scope ends (nullptr: the heap).
class ArenaScope {
  public:
    explicit ArenaScope(JsonArena* arena);
    ~ArenaScope();
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

  private:
    JsonArena* previous_;
};

namespace arena_detail {
void* Allocate(std::size_t bytes);
void Free(void* p) noexcept;
} // namespace arena_detail

template <class T> struct ArenaAllocator {
    using value_type = T;
    ArenaAllocator() noexcept = default;
    template <class U> ArenaAllocator(const ArenaAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > (std::size_t(-1) / 2) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(arena_detail::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { arena_detail::Free(p); }
    template <class U> bool operator==(const ArenaAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const ArenaAllocator<U>&) const noexcept { return false; }
};

using ArenaJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                       double, ArenaAllocator>;

} // namespace fx
