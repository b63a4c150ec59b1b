/*
 * Plays short visual effects over the scene: flying pieces, sparks, dust and coins, plus camera
 * shake and brief freezes. Post turns an event into bodies with their own speed, spin and life,
 * and may also shake the camera, hold the picture or hide the object that the pieces replace.
 * Advance, called with the current clock, moves the bodies on with Step unless a hold is running,
 * then sums the shakes into one offset. Both end in Rebuild, which rewrites the drawn parts from
 * the bodies, so an effect shows even when it is posted during a hold. Hiding times are stamped in
 * the layer's own time, which stands still while held.
 */
#include "platform/render/model/FxLayer.h"

#include "platform/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace fx {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kGravity = 20.0f; // units/s², a little more than the world's: pieces read heavy

// Bright, opaque colours of the bursts.
constexpr Vec4 kSparks[] = {{1.0f, 0.93f, 0.35f, 1}, {1.0f, 1.0f, 1.0f, 1}, {1.0f, 0.55f, 0.15f, 1}};
constexpr Vec4 kCore{1.0f, 0.97f, 0.75f, 1};
constexpr Vec4 kCharred{0.33f, 0.29f, 0.30f, 1};
constexpr Vec4 kEmber{1.0f, 0.62f, 0.18f, 1};
constexpr Vec4 kDust{0.86f, 0.83f, 0.78f, 1};
constexpr Vec4 kGold{1.0f, 0.82f, 0.18f, 1};
constexpr Vec4 kDiamond{0.40f, 0.90f, 1.0f, 1};

// Keeps rotation and scale only: the position goes into the body's pos, so the piece turns about
// its own origin.
Mat4 WithoutTranslation(const Mat4& m) {
    Mat4 r = m;
    r[3] = Vec4(0, 0, 0, 1);
    return r;
}

} // namespace

// Result in [0, 1): the shift leaves 24 bits, which a float holds exactly, so 1 is never reached.
// seed_ must not be zero: zero maps to itself, and RandomDir would then reject the same vector for
// ever.
float FxLayer::Rand() {
    // xorshift32: the layer's own numbers, apart from the game's random source.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return float(seed_ >> 8) / float(1u << 24);
}

float FxLayer::Rand(float a, float b) {
    return a + (b - a) * Rand();
}

// Draws points in a cube until one falls inside the unit ball, which keeps directions even instead
// of crowding the corners. Very short vectors are refused because dividing by their length is
// unreliable.
Vec3 FxLayer::RandomDir() {
    for (;;) {
        Vec3 v(Rand(-1, 1), Rand(-1, 1), Rand(-1, 1));
        float l = glm::length(v);
        if (l > 0.05f && l <= 1) return v / l;
    }
}

void FxLayer::AddBody(Body&& b) {
    if (bodies_.size() >= kMaxBodies) bodies_.erase(bodies_.begin()); // the oldest goes first
    b.spinAxis = RandomDir();
    bodies_.push_back(std::move(b));
}

// amp is in the offset's units, freq in cycles per second, and decay is the time in seconds over
// which the exponential part falls to 1/e. Random phases make two equal shakes start in different
// directions.
void FxLayer::AddShake(float amp, float freq, float decay) {
    if (reduceMotion_) return;
    shakes_.push_back({amp, freq, decay, 0, Rand(0, 2 * kPi), Rand(0, 2 * kPi)});
}

// Holds do not add up; the longest wins. With 5 frames left, a new hold of 4 changes nothing.
void FxLayer::AddHold(int frames) {
    hold_ = std::max(hold_, reduceMotion_ ? std::min(frames, 2) : frames);
}

// Throws n spheres upwards and outwards, taking the palette's colours in turn; colours must be
// above zero, as it is a divisor.
void FxLayer::Burst(Vec3 at, int n, const Vec4* palette, int colours, float speed, float size, float life,
                    float ground) {
    for (int i = 0; i < n; ++i) {
        Body b;
        const float s = size * Rand(0.7f, 1.2f);
        b.parts.push_back({MeshKind::Sphere, glm::scale(Mat4(1), Vec3(s)), palette[i % colours], true});
        b.pos = at;
        Vec3 d = RandomDir();
        d.y = std::abs(d.y) * 0.8f + 0.2f;
        b.vel = glm::normalize(d) * speed * Rand(0.7f, 1.3f);
        b.spin = Rand(200, 600);
        b.life = life * Rand(0.8f, 1.2f);
        b.shrink = b.life * 0.7f; // fast out, then it dwindles
        b.gravity = kGravity * 0.5f;
        b.drag = 3.0f;
        b.ground = ground;
        b.rest = s * 0.5f;
        AddBody(std::move(b));
    }
}

void FxLayer::Debris(Vec3 at, float strength, float ground) {
    // Strength 0 gives 4 pieces, and 8 or more gives 12. Of these, numbers 0, 3, 6 and so on glow
    // and the rest are charred.
    const int n = std::min(4 + int(strength), 12);
    for (int i = 0; i < n; ++i) {
        Body b;
        const float s = Rand(0.12f, 0.22f) * std::min(1.0f + strength * 0.08f, 1.8f);
        b.parts.push_back({MeshKind::Box, glm::scale(Mat4(1), Vec3(s, s * 0.7f, s)), i % 3 ? kCharred : kEmber, false});
        b.pos = at + Vec3(0, 0.3f, 0);
        Vec3 d = RandomDir();
        d.y = std::abs(d.y) + 0.6f;
        b.vel = glm::normalize(d) * Rand(4, 7) * std::min(1.0f + strength * 0.1f, 2.0f);
        b.spin = Rand(300, 800);
        b.life = Rand(0.55f, 0.85f);
        b.shrink = 0.25f;
        b.gravity = kGravity;
        b.ground = ground;
        b.rest = s * 0.4f;
        AddBody(std::move(b));
    }
}

// The parts of `e` thrown away from its centre: as one body (a killed enemy keeps its shape as it
// tumbles) or each part on its own (the hero bursts, a castle piece comes apart).
void FxLayer::Flung(const FxEvent& e, float speed, float up, float life, bool apart) {
    auto away = [&](Vec3 from) {
        Vec3 d = from - e.centre;
        d.y = 0;
        // A part right at the centre has no direction of its own, so it gets a random one, and +X
        // if that is too short as well; normalize must not see a zero vector.
        if (glm::length(d) < 0.05f) d = Vec3(Rand(-1, 1), 0, Rand(-1, 1));
        if (glm::length(d) < 0.05f) d = Vec3(1, 0, 0);
        return glm::normalize(d);
    };
    const float flash = e.kind == FxKind::Shatter ? 0.0f : kFlashSeconds;
    if (!apart) {
        Body b;
        b.pos = e.at;
        // Parts are stored relative to e.at, so that the body's position puts them back where they
        // stood and they tumble together about that point.
        const Mat4 toLocal = glm::translate(Mat4(1), -e.at);
        for (const FxPart& p : e.parts)
            b.parts.push_back({p.mesh, toLocal * p.world, p.color, p.unlit});
        b.vel = away(e.at) * speed * Rand(0.85f, 1.15f) + Vec3(0, up, 0);
        b.spin = Rand(500, 800);
        b.life = life;
        b.shrink = life * 0.5f;
        b.flash = flash;
        b.gravity = kGravity;
        b.ground = e.ground;
        b.rest = 0.2f;
        AddBody(std::move(b));
        return;
    }
    for (const FxPart& p : e.parts) {
        Body b;
        b.pos = Vec3(p.world[3]);
        b.parts.push_back({p.mesh, WithoutTranslation(p.world), p.color, p.unlit});
        // The thinnest side decides how high the piece lies: a 2 by 0.2 by 2 slab rests 0.09 above
        // the ground.
        const float size =
            std::min({glm::length(Vec3(p.world[0])), glm::length(Vec3(p.world[1])), glm::length(Vec3(p.world[2]))});
        // Higher pieces fly farther; each its own way, mostly away from the blast.
        const float lift = std::max(b.pos.y - e.ground, 0.0f);
        // The random part is at most 0.45 against a unit vector, so the heading strays by less
        // than 27 degrees.
        Vec3 d = away(b.pos) + RandomDir() * 0.45f;
        d.y = 0;
        b.vel = (glm::length(d) > 0.01f ? glm::normalize(d) : away(b.pos)) * speed * Rand(0.6f, 1.3f) +
                Vec3(0, up * Rand(0.6f, 1.2f) + lift * 0.4f, 0);
        b.spin = Rand(150, 520);
        b.life = life * Rand(0.8f, 1.0f);
        b.shrink = 0.35f;
        b.flash = flash;
        b.gravity = kGravity;
        b.ground = e.ground;
        b.rest = size * 0.45f;
        AddBody(std::move(b));
    }
}

void FxLayer::Post(FxEvent&& e) {
    switch (e.kind) {
    case FxKind::Kill:
        // Rising at 6.5 against a gravity of 20, the body peaks after about 0.33 s and is still
        // some 0.55 above its start when its life ends, so over level ground it is gone before it
        // lands.
        Flung(e, 7.0f, 6.5f, 0.55f, false);
        Burst(e.at + Vec3(0, 0.6f, 0), 6, kSparks, 3, 6.0f, 0.16f, 0.35f, e.ground);
        break;
    case FxKind::Blast: {
        const float s = std::max(e.strength, 0.0f);
        Debris(e.at, s, e.ground);
        // The white-hot core: at full size on the blast's first frame, then it dwindles.
        Body core;
        const float r = std::min(0.9f + 0.25f * s, 4.0f);
        core.parts.push_back({MeshKind::Sphere, glm::scale(Mat4(1), Vec3(r)), kCore, true});
        core.pos = e.at + Vec3(0, 0.25f, 0);
        // With shrink equal to life, the size falls evenly from the start: half the life leaves
        // half the size.
        core.life = core.shrink = std::min(0.14f + 0.03f * s, 0.35f);
        AddBody(std::move(core));
        bodies_.back().spin = 0;
        // An egg's blast shakes lightly and quickly; the castle's, at full power, most of all.
        if (s <= 1.5f)
            AddShake(0.07f * s, 24.0f, 0.12f);
        else
            AddShake(std::min(0.2f + 0.04f * s, 0.6f), 12.0f, std::min(0.2f + 0.025f * s, 0.45f));
        if (s > 1.5f) AddHold(s >= 6 ? 4 : 3);
        break;
    }
    case FxKind::Shatter: {
        // Zero means there is nothing to hide. Posting the same id again renews its time.
        if (e.hide) hidden_[e.hide] = now_;
        const float s = std::max(e.strength, 0.0f);
        Flung(e, 2.5f + 0.5f * std::min(s, 10.0f), 3.0f + 0.35f * std::min(s, 10.0f), kPieceLife - 0.1f, true);
        // Dust where it stood: a few soft puffs that swell and go.
        for (int i = 0; i < 2; ++i) {
            Body b;
            b.parts.push_back({MeshKind::Sphere, glm::scale(Mat4(1), Vec3(Rand(0.9f, 1.4f))), kDust, true});
            b.pos = e.at + Vec3(Rand(-0.6f, 0.6f), Rand(-0.3f, 0.5f), Rand(-0.6f, 0.6f));
            b.vel = Vec3(Rand(-0.6f, 0.6f), Rand(0.6f, 1.4f), Rand(-0.6f, 0.6f));
            b.life = Rand(0.6f, 0.9f);
            b.shrink = b.life * 0.5f;
            // Growth and shrinking multiply: at half its life a puff is at 1.0 of its size, at
            // three quarters 1.3 * 0.5 = 0.65.
            b.growFrom = 0.4f;
            b.growTo = 1.6f;
            b.drag = 1.5f;
            AddBody(std::move(b));
        }
        break;
    }
    case FxKind::Coins: {
        for (int i = 0; i < 7; ++i) {
            Body b;
            const bool diamond = i >= 5;
            // Flat gold boxes and bright diamonds: kinds of mesh the scene draws anyway, so
            // they add no draw call of their own.
            b.parts.push_back({diamond ? MeshKind::Sphere : MeshKind::Box,
                               diamond ? glm::scale(Mat4(1), Vec3(0.22f, 0.34f, 0.22f))
                                       : glm::scale(Mat4(1), Vec3(0.34f, 0.05f, 0.34f)),
                               diamond ? kDiamond : kGold, diamond});
            b.pos = e.at + Vec3(0, 0.4f, 0);
            // The random part can reach 2 units, so coins scatter freely near the centre but fly
            // mostly away from it when the event is far off.
            Vec3 d = e.at - e.centre + RandomDir() * 2.0f;
            d.y = 0;
            b.vel = (glm::length(d) > 0.01f ? glm::normalize(d) : Vec3(0, 0, 1)) * Rand(2, 4.5f) +
                    Vec3(0, Rand(6, 9), 0);
            b.spin = Rand(400, 900);
            b.life = Rand(1.1f, 1.4f);
            b.shrink = 0.3f;
            b.gravity = kGravity;
            b.ground = e.ground;
            b.rest = 0.05f;
            AddBody(std::move(b));
        }
        break;
    }
    case FxKind::Vanish: {
        if (e.hide) hidden_[e.hide] = now_;
        Body b;
        b.pos = e.at;
        const Mat4 toLocal = glm::translate(Mat4(1), -e.at);
        for (const FxPart& p : e.parts)
            b.parts.push_back({p.mesh, toLocal * p.world, p.color, p.unlit});
        // Shrinks over its whole life towards e.at, since the parts are stored relative to that
        // point.
        b.life = b.shrink = kVanishSeconds;
        AddBody(std::move(b));
        bodies_.back().spin = 0;
        break;
    }
    case FxKind::Death:
        Flung(e, 4.5f, 6.0f, 0.8f, true);
        Burst(e.at + Vec3(0, 0.7f, 0), 8, kSparks, 3, 7.0f, 0.2f, 0.45f, e.ground);
        AddShake(0.32f, 14.0f, 0.3f);
        AddHold(5);
        break;
    }
    Rebuild();
}

// Speed changes before position, and drag is exponential so that its effect does not depend on the
// frame rate: a drag of 3 leaves 1/e of the speed after a third of a second.
void FxLayer::Step(float dt) {
    for (Body& b : bodies_) {
        b.age += dt;
        if (b.flash > 0) b.flash -= dt;
        if (b.drag > 0) b.vel *= std::exp(-b.drag * dt);
        b.vel.y -= b.gravity * dt;
        b.pos += b.vel * dt;
        // A body lying on the ground is pulled under it again on later steps, so the 0.6 factors
        // act repeatedly and stop its slide within a few frames.
        if (b.pos.y - b.rest < b.ground) {
            // The ground: a dull bounce that soon comes to rest, sliding less each time.
            b.pos.y = b.ground + b.rest;
            if (b.vel.y < 0) b.vel.y = -b.vel.y * 0.3f;
            b.vel.x *= 0.6f;
            b.vel.z *= 0.6f;
            b.spin *= 0.6f;
            b.bounced = true;
        }
        if (b.spin > 0) b.rot = glm::normalize(glm::angleAxis(glm::radians(b.spin * dt), b.spinAxis) * b.rot);
    }
    std::erase_if(bodies_, [](const Body& b) { return b.age >= b.life; });
    for (ShakeOne& s : shakes_)
        s.age += dt;
    std::erase_if(shakes_, [](const ShakeOne& s) { return s.age >= s.decay * 3; });
}

void FxLayer::Advance(double now) {
    // A negative last_ marks the first call, which has no earlier time to measure from.
    double dt = last_ < 0 ? 0 : now - last_;
    last_ = now;
    if (dt < 0) dt = 0;       // the clock went back: a new scene
    dt = std::min(dt, 1.0 / 15.0); // a stall does not throw everything to its end at once
    // Counted in calls, not seconds. Bodies and shakes do not age meanwhile, so the camera keeps a
    // constant offset during the hold.
    if (hold_ > 0) {
        --hold_;
        held_ += dt;
    } else {
        now_ += dt;
        Step(float(dt));
    }
    shake_ = Vec2(0);
    for (const ShakeOne& s : shakes_) {
        // The linear factor reaches zero at three decays, just when Step drops the shake, so the
        // camera does not jump. After one decay 0.37 * 0.67, about a quarter, is left.
        const float env = std::exp(-s.age / s.decay) * (1.0f - s.age / (s.decay * 3));
        const float t = 2 * kPi * s.freq * s.age;
        shake_ += s.amp * env * Vec2(std::sin(t + s.phaseX), std::sin(t * 1.31f + s.phaseY));
    }
    if (glm::length(shake_) > kMaxShake) shake_ *= kMaxShake / glm::length(shake_);
    // Also silences shakes added before reduced motion was switched on.
    if (reduceMotion_) shake_ = Vec2(0);
    for (auto it = hidden_.begin(); it != hidden_.end();)
        it = now_ - it->second > 120.0 ? hidden_.erase(it) : std::next(it);
    Rebuild();
}

void FxLayer::Rebuild() {
    drawn_.clear();
    // Reduced motion keeps the flash but only as a tint towards white.
    const float flashMix = reduceMotion_ ? 0.4f : 1.0f;
    for (const Body& b : bodies_) {
        float k = 1;
        // Full size until the last shrink seconds, then down to zero at the end of life.
        if (b.age > b.life - b.shrink) k = std::max(0.0f, (b.life - b.age) / std::max(b.shrink, 1e-3f));
        k *= b.growFrom + (b.growTo - b.growFrom) * std::min(b.age / b.life, 1.0f);
        if (k <= 0.01f) continue;
        const Mat4 m = glm::translate(Mat4(1), b.pos) * glm::mat4_cast(b.rot) * glm::scale(Mat4(1), Vec3(k));
        for (const Part& p : b.parts) {
            Vec4 c = p.color;
            bool unlit = p.unlit;
            if (b.flash > 0) {
                c = glm::mix(c, kFlash, flashMix);
                unlit = true;
            }
            // Alpha is forced to 1, so a part that was see-through in the event is drawn opaque
            // here.
            drawn_.push_back({p.mesh, m * p.local, Vec4(Vec3(c), 1), unlit});
        }
    }
}

// Walks up the parents, so hiding an object hides everything beneath it.
bool FxLayer::Hidden(const GameObject& o) const {
    if (hidden_.empty()) return false;
    for (const GameObject* p = &o; p; p = p->parent())
        if (hidden_.count(p->id())) return true;
    return false;
}

// The layer's clock and random seed run on; only the effects are dropped.
void FxLayer::Clear() {
    bodies_.clear();
    shakes_.clear();
    drawn_.clear();
    hidden_.clear();
    hold_ = 0;
    shake_ = Vec2(0);
}

} // namespace fx
