// Parsed JSON in an arena: nodes made while an arena is in scope come from it, the others from the
// heap, and a document of mixed origin is read, changed and freed like any other (the sanitizer
// build sees a node freed twice, or a heap node lost).
#include "platform/core/JsonArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using fx::ArenaJson;
using fx::ArenaScope;
using fx::JsonArena;

const char* kText = R"({"name": "chunk", "children": [{"position": [1, 2, 3]},
  {"comment": "a text longer than the short-string buffer"}], "scale": 0.5})";

TEST(JsonArena, ParsedNodesComeFromTheArenaAndLeaveWithIt) {
    auto arena = std::make_unique<JsonArena>(1024);
    ArenaJson doc;
    {
        ArenaScope in(arena.get());
        doc = ArenaJson::parse(kText);
    }
    EXPECT_GT(arena->used(), 0u);
    EXPECT_EQ(doc["children"][0]["position"][2].get<int>(), 3);
    EXPECT_EQ(doc["children"][1]["comment"].get<std::string>().substr(0, 6), "a text");
    // Changed outside the arena: the new nodes come from the heap.
    const std::size_t used = arena->used();
    doc["children"].push_back(ArenaJson::object({{"name", "added later, on the heap"}}));
    doc.erase("scale");
    EXPECT_EQ(arena->used(), used);
    EXPECT_EQ(doc["children"].size(), 3u);
    // Freed on another thread, as the loader does, before its arena goes.
    std::thread([&doc] { doc = ArenaJson(); }).join();
    arena.reset();
}

TEST(JsonArena, ScopesNestAndEndWithTheirBlock) {
    JsonArena outer(1024), inner(1024);
    ArenaJson a, b, c;
    {
        ArenaScope o(&outer);
        a = ArenaJson::parse(R"([1, 2, 3])");
        {
            ArenaScope i(&inner);
            b = ArenaJson::parse(R"({"x": [4, 5]})");
            ArenaScope none(nullptr); // the heap again
            c = ArenaJson::parse(R"({"y": [6]})");
        }
        const std::size_t before = outer.used();
        a.push_back(ArenaJson::object({{"z", 4}})); // the outer arena is current again
        EXPECT_GT(outer.used(), before);
    }
    EXPECT_GT(inner.used(), 0u);
    EXPECT_EQ(a.dump() + b.dump() + c.dump(), R"([1,2,3,{"z":4}]{"x":[4,5]}{"y":[6]})");
}

TEST(JsonArena, HandsOutAlignedBlocksAndGrowsForLargeOnes) {
    JsonArena arena(1024);
    for (std::size_t bytes : {1u, 15u, 16u, 17u, 1000u, 5000u, 3u}) {
        void* p = arena.Take(bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << bytes;
        // Filled whole: a block shorter than asked would run into the next one, or past the end of
        // its arena block (which the sanitizer build sees).
        std::memset(p, 0xab, bytes);
    }
}

} // namespace
