#include "platform/render/model/DrawList.h"

#include <algorithm>

namespace fx {

namespace {

bool SameKind(const DrawBatch& b, const DrawItem& it) {
    return b.mesh == it.mesh && b.mode == it.mode && b.mirrored == it.mirrored && b.layer == it.layer;
}

// Appends items [from, to) as batches; with `merge`, neighbours of the same kind share one.
void Group(const std::vector<DrawItem>& items, std::size_t from, std::size_t to, bool merge,
           std::vector<DrawBatch>& batches, std::vector<std::uint32_t>& order) {
    const std::size_t start = batches.size();
    for (std::size_t i = from; i < to; ++i) {
        const DrawItem& it = items[i];
        if (!merge || batches.size() == start || !SameKind(batches.back(), it))
            batches.push_back({it.mesh, it.mode, it.layer, it.mirrored, it.transparent,
                               std::uint32_t(order.size()), 0, it.depth});
        order.push_back(it.instance);
        ++batches.back().count;
    }
}

} // namespace

void PlanDraws(std::vector<DrawItem>& items, bool instanced, std::vector<DrawBatch>& batches,
               std::vector<std::uint32_t>& order) {
    batches.clear();
    order.clear();
    // Plain sorts (no scratch memory) with the caller's index as the last key: equal depths keep
    // the caller's order, and the order never depends on the sort's own.
    std::sort(items.begin(), items.end(), [instanced](const DrawItem& a, const DrawItem& b) {
        if (a.transparent != b.transparent) return b.transparent;
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.transparent) {
            if (a.depth != b.depth) return a.depth > b.depth;
        } else if (instanced) {
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.mode != b.mode) return a.mode < b.mode;
            if (a.mirrored != b.mirrored) return b.mirrored;
            if (a.depth != b.depth) return a.depth < b.depth;
        } else if (a.depth != b.depth) {
            return a.depth < b.depth;
        }
        return a.instance < b.instance;
    });
    const auto opaque = std::size_t(
        std::find_if(items.begin(), items.end(), [](const DrawItem& it) { return it.transparent; }) -
        items.begin());
    Group(items, 0, opaque, instanced, batches, order);
    std::sort(batches.begin(), batches.end(), [](const DrawBatch& a, const DrawBatch& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.nearest != b.nearest ? a.nearest < b.nearest : a.first < b.first;
    });
    Group(items, opaque, items.size(), instanced, batches, order);
}

} // namespace fx
