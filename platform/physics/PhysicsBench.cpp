/*
 * Builds a scene of ground, falling bodies, trigger gates and a runner, steps it a frame at a time
 * and reports frame times and contact counts. RunPhysicsScene owns the scene and the counters; a
 * BenchProbe on each object writes to them through pointers, while BenchRunner moves the runner by
 * code. RunPhysicsBench calls it with a vector for the frame times and turns those samples into
 * the printed median, worst and rate.
 */
#include "platform/physics/PhysicsBench.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace fx {

namespace {

struct BenchCounts {
    long triggerEntries = 0; // begin events seen by the trigger boxes
    long runnerEntries = 0;  // begin events seen by the runner
    long updates = 0;
};

/// The per-object behaviour: a trivial Update and a count of the contacts it gets.
class BenchProbe : public BehaviourT<BenchProbe> {
  public:
    FX_BEHAVIOUR(BenchProbe);
    template <class V> void Reflect(V&) {}
    BenchCounts* counts = nullptr;
    long* entries = nullptr; // where this object's trigger entries are counted, if anywhere
    void Update() override { ++counts->updates; }
    void OnTriggerEnter(GameObject&) override {
        if (entries) ++*entries;
    }
};

/// Moves the runner along +z at a steady speed, by code, once per frame.
class BenchRunner : public BehaviourT<BenchRunner> {
  public:
    FX_BEHAVIOUR(BenchRunner);
    template <class V> void Reflect(V&) {}
    float speed = 7;
    // At 7 m/s and 0.02 s a frame this is 0.14 m per frame.
    void Update() override { go().setPosition(go().position() + Vec3(0, 0, speed * deltaTime())); }
};

GameObject* AddBox(Scene& s, const char* name, Vec3 pos, Vec3 half, bool trigger) {
    GameObject* o = s.CreateObject(name);
    o->setPosition(pos);
    auto& c = o->Add<Collider>();
    c.shape = ColliderShape::Box;
    // Collider sizes are full edge lengths, hence the doubling of the half extents.
    c.size = half * 2.0f;
    c.isTrigger = trigger;
    return o;
}

} // namespace

PhysicsSceneCounts RunPhysicsScene(bool ghostRunner, int frames, std::vector<double>* frameMs) {
    Scene scene;
    scene.SetPhysics(std::make_unique<PhysicsWorld>(scene));
    // The probes keep raw pointers into this, so it has to stay in place while frames run.
    BenchCounts counts;
    auto probe = [&](GameObject* o, long* entries) {
        auto& p = o->AddBehaviour<BenchProbe>();
        p.counts = &counts;
        p.entries = entries;
    };

    // Ground: half extents (10, 0.5, 160), top at y = 0.
    GameObject* ground = AddBox(scene, "ground", Vec3(0, -0.5f, 0), Vec3(10, 0.5f, 160), false);
    ground->Get<Collider>()->friction = 1;
    probe(ground, nullptr);

    // The seed is fixed so that repeated runs time the same drop layout.
    Random rng(20240601);
    for (int i = 0; i < 300; ++i) {
        Vec3 pos(rng.Range(-8.0f, 8.0f), rng.Range(1.0f, 9.0f), rng.Range(-155.0f, 155.0f));
        GameObject* o = scene.CreateObject(i % 2 == 0 ? "box" : "ball");
        o->setPosition(pos);
        auto& c = o->Add<Collider>();
        if (i % 2 == 0) {
            c.shape = ColliderShape::Box;
            c.size = Vec3(0.8f);
        } else {
            c.shape = ColliderShape::Sphere;
            c.radius = 0.45f;
        }
        c.friction = 1;
        auto& rb = o->Add<Rigidbody>();
        rb.mass = 1;
        rb.drag = 0.1f;
        rb.angularDrag = 1;
        probe(o, nullptr);
    }
    // Gates stand at z = -150 to 147, each 1 m deep, which leaves 2 m free between neighbours. The
    // 1 m runner box leaves one gate before it reaches the next, so each gate is a separate entry.
    for (int i = 0; i < 100; ++i) {
        GameObject* t = AddBox(scene, "gate", Vec3(0, 1.5f, -150.0f + 3.0f * static_cast<float>(i)),
                               Vec3(2, 1.5f, 0.5f), true);
        probe(t, &counts.triggerEntries);
    }
    // The box's bottom is at y = 0, level with the ground's top. Its front starts at z = -159.5
    // and meets the first gate at -150.5, after 9 m or about 65 frames.
    GameObject* runner = AddBox(scene, "runner", Vec3(0, 0.5f, -160), Vec3(0.5f), ghostRunner);
    // Kinematic, so gravity and contacts don't move it and its path depends on BenchRunner alone.
    runner->Add<Rigidbody>().isKinematic = true;
    runner->AddBehaviour<BenchRunner>();
    probe(runner, &counts.runnerEntries);

    using Clock = std::chrono::steady_clock;
    for (int f = 0; f < frames; ++f) {
        auto t0 = frameMs ? Clock::now() : Clock::time_point{};
        // A frame as long as the fixed step keeps the physics work per frame even.
        scene.Frame(Scene::kFixedStep);
        if (frameMs) frameMs->push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    PhysicsSceneCounts c;
    c.gateEntries = counts.triggerEntries;
    c.runnerEntries = counts.runnerEntries;
    c.runnerZ = runner->position().z;
    // Only probes count updates, not BenchRunner: 1 ground, 300 bodies, 100 gates and 1 runner
    // make 402 per frame.
    c.updates = counts.updates;
    c.bodies = PhysicsOf(scene)->bodyCount();
    return c;
}

int RunPhysicsBench(bool ghostRunner, int frames, std::ostream& out) {
    std::vector<double> ms;
    // A negative count would become a huge size in the cast, so it is clamped to 0 first.
    ms.reserve(static_cast<std::size_t>(std::max(frames, 0)));
    using Clock = std::chrono::steady_clock;
    // This span also covers building and dropping the scene, so the printed rate is not simply the
    // inverse of the median.
    auto start = Clock::now();
    PhysicsSceneCounts c = RunPhysicsScene(ghostRunner, frames, &ms);
    double total = std::chrono::duration<double>(Clock::now() - start).count();

    // Sorts a copy, because the worst frame's number is looked up in `ms`, which stays in frame
    // order.
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this takes the upper middle sample: of 4 frames, the third fastest.
    double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    double worst = sorted.empty() ? 0 : sorted.back();
    // Gives the first of equal maxima, and 0 when there are no frames.
    auto worstAt = std::max_element(ms.begin(), ms.end()) - ms.begin();
    char line[256];
    out << "physics bench (" << (ghostRunner ? "ghost runner" : "pushing runner") << "): " << frames
        << " frames of 0.02 s, one fixed step each, " << c.bodies << " bodies\n";
    std::snprintf(line, sizeof line,
                  "  frames per second: %.0f\n  ms per frame: median %.4f, worst %.3f (frame %ld)\n",
                  total > 0 ? frames / total : 0.0, median, worst, static_cast<long>(worstAt));
    out << line;
    out << "  trigger entries: " << c.gateEntries << " at the gates, " << c.runnerEntries
        << " at the runner\n";
    out << "  runner at z = " << c.runnerZ << ", updates " << c.updates << "\n";
    return 0;
}

} // namespace fx
