/*
 * Turns the game's big moments into FxEvent records and hands them to the platform's VisualFxSink.
 * Each posting function looks up the sink first and returns before gathering anything when there
 * is none. Kill, shatter, vanish and death copy the object's meshes through Collect, while blast
 * and coins carry only positions and numbers. The event is moved into Post, parts included, so it
 * holds no pointer back to the object.
 */
#include "platform/render/model/VisualFx.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshLook.h"
#include "platform/services/Platform.h"

namespace fx {

namespace {

VisualFxSink* SinkOf(Scene& scene) {
    Platform* p = scene.platformOrNull();
    return p ? p->visualFx : nullptr;
}

Vec4 ColorOf(Color c) {
    return Vec4(c.r, c.g, c.b, c.a) / 255.0f;
}

// An inactive object ends its whole branch, but a missing or disabled renderer, or a skipped
// shader, leaves out only that object's own mesh: its children are still visited.
void Collect(const GameObject& o, std::vector<FxPart>& out, bool broken = false) {
    if (!o.activeInHierarchy()) return;
    if (const MeshRenderer* mr = o.Get<MeshRenderer>(); mr && mr->enabled && mr->mesh != MeshKind::None) {
        const Material* mat = mr->material;
        const std::string& shader = mat ? mat->shader : std::string();
        // Water and holes are the world's, not a thing that can fly apart.
        if (shader != "water" && shader != "hole") {
            // Without a material a light grey stands in; the tint multiplies each channel, so 0.8
            // under a tint of 128 gives about 0.4.
            const Vec4 c = (mat ? ColorOf(mat->GetColor("_Color")) : Vec4(0.8f, 0.8f, 0.8f, 1)) * ColorOf(mr->tint);
            AppendLookParts(mr->look, mr->mesh, o.localToWorld(), c, shader == "unlit" || shader == "sky", out,
                            broken);
        }
    }
    for (const GameObject* k : o.children())
        Collect(*k, out, broken);
}

} // namespace

void CollectFxParts(const GameObject& o, std::vector<FxPart>& out) {
    Collect(o, out);
}

void FxKill(Scene& scene, const GameObject& victim, Vec3 centre) {
    VisualFxSink* sink = SinkOf(scene);
    if (!sink) return;
    FxEvent e;
    e.kind = FxKind::Kill;
    e.at = victim.position();
    e.centre = centre;
    e.ground = victim.position().y;
    Collect(victim, e.parts);
    sink->Post(std::move(e));
}

void FxBlast(Scene& scene, Vec3 at, float strength) {
    VisualFxSink* sink = SinkOf(scene);
    if (!sink) return;
    FxEvent e;
    e.kind = FxKind::Blast;
    e.at = at;
    e.centre = at;
    e.strength = strength;
    e.ground = at.y;
    sink->Post(std::move(e));
}

void FxShatter(Scene& scene, const GameObject& piece, Vec3 centre, float strength, float ground) {
    VisualFxSink* sink = SinkOf(scene);
    if (!sink) return;
    FxEvent e;
    e.kind = FxKind::Shatter;
    e.at = piece.position();
    e.centre = centre;
    e.strength = strength;
    e.ground = ground;
    // The id lets the sink stop drawing the whole piece while its copied parts fly; a kill or a
    // death leaves it at 0.
    e.hide = piece.id();
    Collect(piece, e.parts, true);
    sink->Post(std::move(e));
}

void FxCoins(Scene& scene, Vec3 at, Vec3 centre, float ground) {
    VisualFxSink* sink = SinkOf(scene);
    if (!sink) return;
    FxEvent e;
    e.kind = FxKind::Coins;
    e.at = at;
    e.centre = centre;
    e.ground = ground;
    sink->Post(std::move(e));
}

void FxVanish(Scene& scene, const GameObject& marker) {
    VisualFxSink* sink = SinkOf(scene);
    if (!sink) return;
    FxEvent e;
    e.kind = FxKind::Vanish;
    e.at = marker.position();
    e.hide = marker.id();
    Collect(marker, e.parts);
    sink->Post(std::move(e));
}

void SetReduceMotion(Scene& scene, bool on) {
    if (VisualFxSink* sink = SinkOf(scene)) sink->SetReduceMotion(on);
}

void FxDeath(Scene& scene, const GameObject& hero) {
    VisualFxSink* sink = SinkOf(scene);
    if (!sink) return;
    FxEvent e;
    e.kind = FxKind::Death;
    e.at = hero.position();
    // No blast is passed in, so a point 0.3 below the hero stands in for one: at height 1 it lies
    // at 0.7, and the way from it to the hero points straight up.
    e.centre = hero.position() - Vec3(0, 0.3f, 0);
    e.ground = hero.position().y;
    Collect(hero, e.parts);
    sink->Post(std::move(e));
}

} // namespace fx
