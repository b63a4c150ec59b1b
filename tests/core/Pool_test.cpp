#include "platform/core/Behaviour.h"
#include "platform/core/Pool.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define POOL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_TEST_ASAN 1
#endif
#endif
#ifdef POOL_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

using namespace fx;

// Every live block keeps what was written into it, whatever else is taken and given back around
// it: blocks of one size class never overlap, and a block is at least as large as asked.
TEST(BlockPoolTest, LiveBlocksKeepTheirBytesWhileOthersComeAndGo) {
    BlockPool pool;
    struct Live {
        unsigned char* p;
        std::size_t n;
        unsigned char fill;
    };
    std::vector<Live> live;
    std::uint32_t rng = 12345;
    auto next = [&rng] { return rng = rng * 1664525u + 1013904223u; };
    for (int round = 0; round < 4000; ++round) {
        if (!live.empty() && next() % 3 == 0) {
            const std::size_t i = next() % live.size();
            for (std::size_t k = 0; k < live[i].n; ++k)
                ASSERT_EQ(live[i].p[k], live[i].fill) << "block of " << live[i].n << " bytes was overwritten";
            pool.Release(live[i].p, live[i].n);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Sizes across the pooled classes and past them (those go to the heap).
        const std::size_t n = 1 + next() % (BlockPool::kMaxBlock + 200);
        auto* p = static_cast<unsigned char*>(pool.Allocate(n));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << n << " bytes";
        const auto fill = static_cast<unsigned char>(next());
        std::memset(p, fill, n);
        live.push_back({p, n, fill});
    }
    for (const Live& l : live) {
        for (std::size_t k = 0; k < l.n; ++k) ASSERT_EQ(l.p[k], l.fill);
        pool.Release(l.p, l.n);
    }
}

// A block given back is what the next request of its size class gets, so a steady stream of
// objects made and dropped stops taking chunks from the heap.
TEST(BlockPoolTest, ReleasedBlocksAreReusedWithoutNewChunks) {
    BlockPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i) blocks.push_back(pool.Allocate(48));
    const std::size_t chunks = pool.chunks();
    for (int round = 0; round < 50; ++round) {
        for (void* b : blocks) pool.Release(b, 48);
        blocks.clear();
        // 33..48 bytes share the class of 48.
        for (int i = 0; i < 300; ++i) blocks.push_back(pool.Allocate(33 + static_cast<std::size_t>(i % 16)));
    }
    EXPECT_EQ(pool.chunks(), chunks);
    for (std::size_t i = 0; i < blocks.size(); ++i) pool.Release(blocks[i], 33 + i % 16);
}

#ifdef POOL_TEST_ASAN
// Under the sanitizer a free block is poisoned: a use after release is reported, and so is a
// second release of the same block.
TEST(BlockPoolTest, FreeBlocksArePoisonedUnderTheSanitizer) {
    BlockPool pool;
    void* a = pool.Allocate(64);
    EXPECT_FALSE(__asan_address_is_poisoned(a));
    pool.Release(a, 64);
    EXPECT_TRUE(__asan_address_is_poisoned(a));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(a) + 63));
    void* b = pool.Allocate(64);
    EXPECT_FALSE(__asan_address_is_poisoned(b));
    pool.Release(b, 64);
    EXPECT_DEATH(pool.Release(b, 64), "released twice");
}
#endif

// A copy placed where an earlier copy of the same template lived (its blocks back in the pool)
// starts from the template: nothing of the earlier copy's life is left in its fields, children or
// handles.
class Holder : public BehaviourT<Holder> {
  public:
    FX_BEHAVIOUR(Holder);
    int count = 3;
    float speed = 1.5f;
    std::string label = "a label longer than the short-string buffer";
    Obj part;               // a child of the template: points into each copy
    std::vector<Obj> marks; // empty in the template
    bool hit = false;
    template <class V> void Reflect(V& v) {
        v("count", count);
        v("speed", speed);
        v("label", label);
        v("part", part);
        v("marks", marks);
        v("hit", hit);
    }
};

TEST(PooledObjectTest, ACopyInReusedMemoryStartsFromTheTemplate) {
    Scene scene;
    GameObject* templ = scene.CreateTemplate("Crate");
    templ->setTag("MainCamera");
    GameObject* part = scene.CreateTemplate("Lid", templ);
    part->setLocalPosition(Vec3(0, 1, 0));
    Holder& th = templ->AddBehaviour<Holder>();
    th.part = part->handle();

    GameObject* other = scene.CreateObject("Other");
    std::uint64_t lastId = 0;
    for (int life = 0; life < 3; ++life) {
        GameObject* c = scene.Instantiate(templ, Vec3(float(life), 0, 0));
        ASSERT_NE(c, nullptr);
        EXPECT_GT(c->id(), lastId);
        lastId = c->id();
        Holder* h = c->GetBehaviour<Holder>();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->count, 3);
        EXPECT_EQ(h->speed, 1.5f);
        EXPECT_EQ(h->label, "a label longer than the short-string buffer");
        EXPECT_TRUE(h->marks.empty());
        EXPECT_FALSE(h->hit);
        ASSERT_EQ(c->childCount(), 1);
        EXPECT_EQ(h->part.get(), c->child(0));
        EXPECT_EQ(c->child(0)->localPosition(), Vec3(0, 1, 0));
        EXPECT_EQ(c->tag(), "MainCamera");
        EXPECT_EQ(c->behaviours().size(), 1u);
        EXPECT_EQ(c->position(), Vec3(float(life), 0, 0));

        // A life that changes everything, then ends.
        h->count = 99;
        h->speed = -4;
        h->label = "changed, and longer than the short-string buffer too";
        h->marks.push_back(other->handle());
        h->hit = true;
        c->child(0)->setLocalPosition(Vec3(7, 7, 7));
        scene.CreateObject("Extra", c);
        c->AddBehaviour<Holder>();
        c->setTag("Untagged");
        Obj handle = c->handle();
        scene.Destroy(c);
        scene.Frame(1.0 / 60);
        EXPECT_FALSE(handle) << "a handle to the ended copy tests empty";
    }
    // The template itself is untouched by its copies' lives.
    EXPECT_EQ(th.count, 3);
    EXPECT_TRUE(th.marks.empty());
    EXPECT_EQ(templ->childCount(), 1);
    EXPECT_EQ(scene.FindWithTag("MainCamera"), nullptr);
}

} // namespace
