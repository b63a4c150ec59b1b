/*
 * Runs a fixed scene of falling bodies, a row of trigger boxes and one moving runner, counting
 * trigger entries and optionally timing each step. RunPhysicsBench calls RunPhysicsScene for the
 * chosen runner kinds and prints the figures. A run advances in one of two ways: the loop moves
 * the runner and steps the physics world itself, then reads the begin events, or whole scene
 * frames let behaviours move the runner and receive the entries. Both feed one Tally under the
 * same roles. Counts stay comparable between runs only while creation order, draws and positions
 * are unchanged.
 */
#include "bench/scene/PhysicsScene.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace fx {

namespace {

constexpr double kStep = 1.0 / 60.0;

/// The draws every engine of the comparison shares: state = (state × 1103515245 + 12345) mod 2^31
/// from 12345, u = state / 2^31.
class SceneLcg {
  public:
    // Returns u in [0, 1). The product stays below 2^62, so the 64-bit state does not wrap before
    // the reduction. The first draw turns 12345 into 1406932606, so u is about 0.655 and body 0
    // gets x = −4 + 8 × 0.655, about 1.24.
    double Next() {
        state_ = (state_ * 1103515245u + 12345u) % (1u << 31);
        return static_cast<double>(state_) / static_cast<double>(1u << 31);
    }

  private:
    std::uint64_t state_ = 12345;
};

enum class Role { Other, Gate, Runner };

struct Tally {
    long runnerEntries = 0, allEntries = 0, runnerOverlaps = 0;
    // Each event reaches both of its objects; the gate's side counts it.
    void Count(Role self, Role other) {
        // For a runner in a gate, the call (Gate, Runner) raises both entry counts and the
        // mirrored call (Runner, Gate) adds nothing. An overlap of runner and body has no gate
        // side, so the runner's own call counts it.
        if (self != Role::Gate) {
            if (self == Role::Runner && other == Role::Other) ++runnerOverlaps;
            return;
        }
        ++allEntries;
        if (other == Role::Runner) ++runnerEntries;
    }
};

/// With --behaviours: one on every object, a trivial Update, and the counting of its entries.
class SceneProbe : public BehaviourT<SceneProbe> {
  public:
    FX_BEHAVIOUR(SceneProbe);
    template <class V> void Reflect(V&) {}
    // Points at a local of RunPhysicsScene and must be set before the first frame, since
    // OnTriggerEnter dereferences it.
    Tally* tally = nullptr;
    Role role = Role::Other;
    long updates = 0;
    void Update() override { ++updates; }
    void OnTriggerEnter(GameObject& other) override {
        auto* p = other.GetBehaviour<SceneProbe>();
        tally->Count(role, p ? p->role : Role::Other);
    }
};

/// With --behaviours: the runner's move, by code, at the start of each frame's fixed step.
class SceneRunner : public BehaviourT<SceneRunner> {
  public:
    FX_BEHAVIOUR(SceneRunner);
    template <class V> void Reflect(V&) {}
    int step = 0;
    void FixedUpdate() override {
        // Derived from the step number instead of adding up increments, so rounding does not
        // accumulate and the path matches the one the loop computes without behaviours. At step 48
        // (0.8 s) z is 0.6, and the front face at 1.0 meets the near face of the first gate.
        go().setPosition(Vec3(0, 1, -5.0f + 7.0f * static_cast<float>(step * kStep)));
        ++step;
    }
};

GameObject* AddBox(Scene& s, const char* name, Vec3 pos, Vec3 half, bool trigger) {
    GameObject* o = s.CreateObject(name);
    o->setPosition(pos);
    auto& c = o->Add<Collider>();
    c.shape = ColliderShape::Box;
    c.size = half * 2.0f;
    c.isTrigger = trigger;
    return o;
}

} // namespace

PhysicsSceneCounts RunPhysicsScene(const PhysicsSceneOptions& options, std::vector<double>* stepMs) {
    Scene scene;
    scene.fixedStep = kStep;
    scene.SetPhysics(std::make_unique<PhysicsWorld>(scene));
    Tally tally;
    auto probe = [&](GameObject* o, Role role) {
        if (!options.behaviours) return;
        auto& p = o->AddBehaviour<SceneProbe>();
        p.tally = &tally;
        p.role = role;
    };

    GameObject* ground = AddBox(scene, "ground", Vec3(0, -0.5f, 150), Vec3(10, 0.5f, 160), false);
    ground->Get<Collider>()->friction = 1;
    probe(ground, Role::Other);

    SceneLcg lcg;
    for (int i = 0; i < 300; ++i) {
        // Each body takes two draws, x first and then y; an extra or swapped draw would move the
        // bodies and change the counts.
        double x = -4 + 8 * lcg.Next();
        double y = 1 + 8 * lcg.Next();
        GameObject* o = scene.CreateObject(i % 2 == 0 ? "box" : "ball");
        o->setPosition(Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(i) + 0.5f));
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
        probe(o, Role::Other);
    }
    std::vector<const GameObject*> gates;
    for (int i = 0; i < 100; ++i) {
        GameObject* t = AddBox(scene, "gate", Vec3(0, 1, 3.0f * static_cast<float>(i) + 1.5f),
                               Vec3(2, 1.5f, 0.5f), true);
        gates.push_back(t);
        probe(t, Role::Gate);
    }
    // As a trigger the ghost raises trigger events with the bodies it passes; the pushing runner
    // is solid, so its body contacts are dropped by the trigger check below.
    GameObject* runner = AddBox(scene, "runner", Vec3(0, 1, -5), Vec3(0.4f, 0.9f, 0.4f), options.ghostRunner);
    runner->Add<Rigidbody>().isKinematic = true;
    probe(runner, Role::Runner);
    if (options.behaviours) runner->AddBehaviour<SceneRunner>();

    PhysicsWorld& world = *PhysicsOf(scene);
    // An object created inside the gate loop would fall within the id range and be taken for a
    // gate.
    auto roleOf = [&](const GameObject* o) {
        if (o == runner) return Role::Runner;
        // Gates are made one after another: their ids are a range.
        if (o->id() >= gates.front()->id() && o->id() <= gates.back()->id()) return Role::Gate;
        return Role::Other;
    };
    std::vector<ContactEvent> began;
    using Clock = std::chrono::steady_clock;
    for (int f = 0; f < options.steps; ++f) {
        // The clock is read only when times are wanted. The event loop below runs after the
        // reading, so its tallying is not timed, whereas with behaviours the probes count inside
        // the timed frame.
        auto t0 = stepMs ? Clock::now() : Clock::time_point{};
        if (options.behaviours) {
            scene.Frame(kStep);
        } else {
            runner->setPosition(Vec3(0, 1, -5.0f + 7.0f * static_cast<float>(f * kStep)));
            began.clear();
            world.Step(static_cast<float>(kStep), began);
        }
        if (stepMs) stepMs->push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // With behaviours this list stays empty and the probes have already counted, so nothing is
        // tallied twice.
        for (const ContactEvent& e : began) {
            if (!e.trigger) continue;
            tally.Count(roleOf(e.a.get()), roleOf(e.b.get()));
            tally.Count(roleOf(e.b.get()), roleOf(e.a.get()));
        }
    }
    PhysicsSceneCounts c;
    c.runnerEntries = tally.runnerEntries;
    c.allEntries = tally.allEntries;
    c.runnerOverlaps = tally.runnerOverlaps;
    c.runnerZ = runner->position().z;
    c.bodies = world.bodyCount();
    return c;
}

int RunPhysicsBench(int steps, bool behaviours, PhysicsBenchRunners runners, std::ostream& out) {
    out << "physics reference scene: " << steps << " steps of 1/60 s, "
        << (behaviours ? "a whole scene frame each, a behaviour on every object"
                       : "the physics step alone, no behaviours")
        << "\n";
    for (bool ghost : {false, true}) {
        // Skips the kind that was not asked for; Both matches neither value, so both cases run.
        if (runners == (ghost ? PhysicsBenchRunners::Pushing : PhysicsBenchRunners::Ghost)) continue;
        std::vector<double> ms;
        // A negative step count would become a huge size here; clamped to 0, it gives a run
        // without steps, which the empty checks below allow for.
        ms.reserve(static_cast<std::size_t>(std::max(steps, 0)));
        PhysicsSceneOptions o;
        o.ghostRunner = ghost;
        o.steps = steps;
        o.behaviours = behaviours;
        PhysicsSceneCounts c = RunPhysicsScene(o, &ms);
        double total = std::accumulate(ms.begin(), ms.end(), 0.0);
        // The first 2 s: the bodies fall and settle; after that the world mostly rests.
        const std::size_t settle = std::min<std::size_t>(ms.size(), 120);
        double settling = std::accumulate(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(settle), 0.0);
        // Sorted as a copy because the settling sum needs the times in step order. For an even
        // count the median is the upper middle value: of 4 times, the third smallest.
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        double worst = sorted.empty() ? 0 : sorted.back();
        char line[512];
        std::snprintf(line, sizeof line,
                      "%-7s ms per frame %.4f (median %.4f, worst %.3f); first %zu frames %.2f ms, the "
                      "other %zu %.2f ms; trigger entries: runner %ld, all %ld; runner at z = %.2f, %d bodies",
                      ghost ? "ghost" : "pushing", ms.empty() ? 0.0 : total / static_cast<double>(ms.size()),
                      median, worst, settle, settling, ms.size() - settle, total - settling, c.runnerEntries,
                      c.allEntries, static_cast<double>(c.runnerZ), c.bodies);
        out << line;
        if (ghost) out << "; it overlapped " << c.runnerOverlaps << " bodies on the way";
        out << "\n";
    }
    return 0;
}

} // namespace fx
