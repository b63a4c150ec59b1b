#include "platform/render/model/DrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fx;

DrawItem Item(int mesh, int mode, float depth, bool transparent = false, bool mirrored = false) {
    DrawItem it;
    it.mesh = mesh;
    it.mode = mode;
    it.depth = depth;
    it.transparent = transparent;
    it.mirrored = mirrored;
    return it;
}

struct Plan {
    std::vector<DrawBatch> batches;
    std::vector<std::uint32_t> order;
};

// Numbers the items in the order given (their instance index) and plans them.
Plan PlanOf(std::vector<DrawItem> items, bool instanced) {
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].instance = std::uint32_t(i);
    Plan p;
    PlanDraws(items, instanced, p.batches, p.order);
    return p;
}

// The instances of batch `b`, in drawing order.
std::vector<std::uint32_t> Of(const Plan& p, std::size_t b) {
    const DrawBatch& x = p.batches.at(b);
    return {p.order.begin() + x.first, p.order.begin() + x.first + x.count};
}

TEST(DrawList, OpaqueCopiesOfOneMeshAndModeShareACallNearToFar) {
    Plan p = PlanOf({Item(1, 0, 9), Item(2, 0, 3), Item(1, 0, 2), Item(1, 0, 5)}, true);
    ASSERT_EQ(p.batches.size(), 2u);
    // Each batch near to far; the batches by their nearest member.
    EXPECT_EQ(Of(p, 0), (std::vector<std::uint32_t>{2, 3, 0}));
    EXPECT_EQ(p.batches[0].mesh, 1);
    EXPECT_FLOAT_EQ(p.batches[0].nearest, 2);
    EXPECT_EQ(Of(p, 1), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(p.order.size(), 4u);
}

TEST(DrawList, ModeAndHandednessSplitBatches) {
    struct Case {
        const char* what;
        DrawItem a, b;
        std::size_t batches;
    } cases[] = {
        {"same mesh, mode and handedness", Item(1, 0, 1), Item(1, 0, 2), 1},
        {"another mode (water)", Item(1, 0, 1), Item(1, 2, 2), 2},
        {"another mesh", Item(1, 0, 1), Item(3, 0, 2), 2},
        {"mirrored (culled with the other winding)", Item(1, 0, 1), Item(1, 0, 2, false, true), 2},
        {"one transparent: never merged with an opaque one", Item(1, 0, 1), Item(1, 0, 2, true), 2},
    };
    for (const Case& c : cases) {
        Plan p = PlanOf({c.a, c.b}, true);
        EXPECT_EQ(p.batches.size(), c.batches) << c.what;
        for (const DrawBatch& b : p.batches)
            EXPECT_EQ(b.count, 2u / c.batches) << c.what;
    }
}

TEST(DrawList, TransparentCopiesStayFarToNearAfterTheOpaqueOnes) {
    // Meshes 1 and 2 interleaved by depth: blending order wins over batching.
    Plan p = PlanOf({Item(1, 0, 4, true), Item(2, 0, 6, true), Item(1, 0, 8, true), Item(1, 0, 9, true),
                     Item(5, 0, 1), Item(1, 0, 7, true)},
                    true);
    ASSERT_EQ(p.batches.size(), 4u);
    EXPECT_FALSE(p.batches[0].transparent);
    EXPECT_EQ(Of(p, 0), (std::vector<std::uint32_t>{4}));
    // Far to near: 9, 8, 7 (mesh 1) | 6 (mesh 2) | 4 (mesh 1).
    EXPECT_EQ(Of(p, 1), (std::vector<std::uint32_t>{3, 2, 5}));
    EXPECT_EQ(Of(p, 2), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(Of(p, 3), (std::vector<std::uint32_t>{0}));
    for (std::size_t b = 1; b < p.batches.size(); ++b)
        EXPECT_TRUE(p.batches[b].transparent);
}

DrawItem InLayer(DrawItem it, int layer) {
    it.layer = layer;
    return it;
}

TEST(DrawList, LayersComeBeforeDepth) {
    // Opaque: the water (layer 1) is nearest, yet drawn after the farther boxes and spheres, so
    // the depth test spares its shader what they cover.
    Plan p = PlanOf({InLayer(Item(4, 2, 1), 1), Item(1, 0, 9), Item(2, 0, 5)}, true);
    ASSERT_EQ(p.batches.size(), 3u);
    EXPECT_EQ(Of(p, 0), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(Of(p, 1), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(Of(p, 2), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(p.batches[2].layer, 1);

    // Transparent: shadows (layer -1) interleaved in depth with rings share one call, drawn
    // before the rings, which stay far to near.
    p = PlanOf({InLayer(Item(7, 1, 3, true), -1), Item(5, 1, 6, true), InLayer(Item(7, 1, 8, true), -1),
                Item(5, 1, 2, true), InLayer(Item(7, 1, 5, true), -1)},
               true);
    ASSERT_EQ(p.batches.size(), 2u);
    EXPECT_EQ(p.batches[0].mesh, 7);
    EXPECT_EQ(Of(p, 0), (std::vector<std::uint32_t>{2, 4, 0}));
    EXPECT_EQ(Of(p, 1), (std::vector<std::uint32_t>{1, 3}));

    // A layer never joins a batch of another, even of the same mesh and mode.
    p = PlanOf({Item(1, 0, 1), InLayer(Item(1, 0, 2), 1)}, true);
    EXPECT_EQ(p.batches.size(), 2u);

    // The per-item path keeps the layers too.
    p = PlanOf({InLayer(Item(4, 2, 1), 1), Item(1, 0, 9)}, false);
    EXPECT_EQ(p.order, (std::vector<std::uint32_t>{1, 0}));
}

TEST(DrawList, PerItemPathDrawsEveryItemAloneInDepthOrder) {
    Plan p = PlanOf({Item(1, 0, 5), Item(1, 0, 2), Item(2, 0, 3, true), Item(2, 0, 8, true), Item(1, 0, 1)},
                    false);
    ASSERT_EQ(p.batches.size(), 5u);
    for (const DrawBatch& b : p.batches)
        EXPECT_EQ(b.count, 1u);
    // Opaque near to far, then transparent far to near.
    EXPECT_EQ(p.order, (std::vector<std::uint32_t>{4, 1, 0, 3, 2}));
}

TEST(DrawList, EqualDepthsKeepTheCallersOrder) {
    Plan p = PlanOf({Item(1, 0, 3, true), Item(1, 0, 3, true), Item(1, 0, 3, true)}, false);
    EXPECT_EQ(p.order, (std::vector<std::uint32_t>{0, 1, 2}));
    p = PlanOf({}, true);
    EXPECT_TRUE(p.batches.empty());
    EXPECT_TRUE(p.order.empty());
}

} // namespace
