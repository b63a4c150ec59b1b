#pragma once
// The effects layer that only draws: killed enemies flashed and flung, explosion debris, castle
// pieces tumbling and falling to the ground, dust, coins, the hero's burst, the camera's shake and
// hit-stops. It integrates its own bodies (gravity and a ground plane, no physics world) and draws
// its own random numbers, so the game's run is the same with it or without it. It is advanced
// once per drawn frame with the scene's clock and the renderer draws what `drawn()` lists (all
// opaque, batched with the scene's meshes of the same kind).
#include "platform/render/model/VisualFx.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace fx {

class GameObject;

class FxLayer : public VisualFxSink {
  public:
    struct Drawn {
        MeshKind mesh;
        Mat4 world;
        Vec4 color;
        bool unlit;
    };

    void Post(FxEvent&& e) override;
    /// Moves everything on to the scene's time `now` (seconds of scaled time, the clock the game's
    /// own effects use); a hit-stop holds it for a few frames instead. A step is at most 1/15 s.
    void Advance(double now);
    /// This frame's offset of the drawn eye along the camera's right and up, in units (a child
    /// offset of the camera the game moves; none with reduced motion).
    Vec2 Shake() const { return shake_; }
    /// Whether `o` (or an ancestor) broke into pieces and is no longer drawn whole.
    bool Hidden(const GameObject& o) const;
    /// Seconds of scaled time the picture has been held by hit-stops so far: the mesh effects'
    /// clock runs this much behind the scene's, so that they hold with the rest.
    double held() const { return held_; }
    /// Frames of hit-stop still to hold.
    int holding() const { return hold_; }
    /// What to draw this frame.
    const std::vector<Drawn>& drawn() const { return drawn_; }
    /// Reduced motion: no shake, a softer flash, shorter holds.
    void SetReduceMotion(bool on) override { reduceMotion_ = on; }
    bool reduceMotion() const { return reduceMotion_; }
    /// Forgets every body, shake and hold (a new scene).
    void Clear();
    std::size_t bodyCount() const { return bodies_.size(); }

    // Figures of the effects, here so that tests and the window tests can rely on them.
    static constexpr Vec4 kFlash{1.0f, 1.0f, 1.0f, 1.0f}; // a killed enemy's first frames
    static constexpr float kFlashSeconds = 0.05f;
    static constexpr float kPieceLife = 1.6f;  // castle pieces are gone by then (shrunk away)
    static constexpr float kVanishSeconds = 0.25f; // a spent marker shrinks away
    static constexpr float kMaxShake = 0.6f;   // units, whatever adds up
    static constexpr std::size_t kMaxBodies = 600;

  private:
    struct Part {
        MeshKind mesh;
        Mat4 local; // from the body's origin
        Vec4 color;
        bool unlit;
    };
    struct Body {
        std::vector<Part> parts;
        Vec3 pos{0}, vel{0};
        Quat rot = Quat(1, 0, 0, 0);
        Vec3 spinAxis{0, 1, 0};
        float spin = 0; // degrees per second
        float age = 0, life = 1, shrink = 0.3f; // shrinks to nothing over the last `shrink` seconds
        float flash = 0;                         // seconds drawn in the flash colour
        float gravity = 0, ground = -1e9f, rest = 0.1f, drag = 0;
        float growFrom = 1, growTo = 1; // scale over its life (dust)
        bool bounced = false;
    };
    struct ShakeOne {
        float amp, freq, decay, age = 0, phaseX, phaseY;
    };

    float Rand();                 // 0..1
    float Rand(float a, float b); // a..b
    Vec3 RandomDir();
    void AddBody(Body&& b);
    void AddShake(float amp, float freq, float decay);
    void AddHold(int frames);
    void Burst(Vec3 at, int n, const Vec4* palette, int colours, float speed, float size, float life,
               float ground);
    void Debris(Vec3 at, float strength, float ground);
    void Flung(const FxEvent& e, float speed, float up, float life, bool apart);
    void Step(float dt);
    void Rebuild();

    std::vector<Body> bodies_;
    std::vector<ShakeOne> shakes_;
    std::vector<Drawn> drawn_;
    std::unordered_map<std::uint64_t, double> hidden_; // object id, time it broke
    std::uint32_t seed_ = 0x9E3779B9u;
    double last_ = -1, now_ = 0, held_ = 0;
    int hold_ = 0;
    Vec2 shake_{0};
    bool reduceMotion_ = false;
};

} // namespace fx
