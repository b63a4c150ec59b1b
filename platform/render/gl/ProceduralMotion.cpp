#include "platform/render/gl/ProceduralMotion.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace fx {

namespace {

constexpr float kPi = 3.14159265358979f;

// `local` is a motion in the object's own space, about its origin; as a world-space correction
// it is W * local * W^-1.
void AddCorrection(std::unordered_map<const GameObject*, Mat4>& out, const GameObject& o, const Mat4& local) {
    const Mat4& w = o.localToWorld();
    Mat4 c = w * local * glm::inverse(w);
    auto it = out.find(&o);
    out[&o] = it == out.end() ? c : c * it->second;
}

std::string Lower(const std::string& n) {
    std::string l(n);
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return l;
}

// What swings when throwing: the direct children whose names hold one of `parts` (lower case);
// else the first child; else the whole object.
std::vector<const GameObject*> ThrowingParts(const GameObject& o, const std::vector<std::string>& parts) {
    std::vector<const GameObject*> out;
    if (!parts.empty())
        for (const GameObject* c : o.children()) {
            if (!c->activeSelf()) continue;
            const std::string l = Lower(c->name());
            for (const std::string& p : parts)
                if (l.find(p) != std::string::npos) {
                    out.push_back(c);
                    break;
                }
        }
    if (out.empty()) out.push_back(o.child(0) ? o.child(0) : &o);
    return out;
}

// Descendants (five levels down: legs may hang under the skeleton's bones) whose names start with
// one of `prefixes` (lower case), which swing while running.
void Legs(const GameObject& o, int depth, const std::vector<std::string>& prefixes,
          std::vector<const GameObject*>& out) {
    for (const GameObject* c : o.children()) {
        const std::string l = Lower(c->name());
        for (const std::string& p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(c);
                break;
            }
        if (depth > 0) Legs(*c, depth - 1, prefixes, out);
    }
}

// Whether the motion's bool parameter is set; an empty one never is.
bool On(const Animator& a, const std::string& param) {
    return !param.empty() && a.GetBool(param);
}

// A world-space rotation of `deg` about `axis` through `pivot`.
Mat4 AboutPivot(Vec3 pivot, Vec3 axis, float deg) {
    return glm::translate(Mat4(1), pivot) * glm::rotate(Mat4(1), glm::radians(deg), axis) *
           glm::translate(Mat4(1), -pivot);
}

void AddWorld(std::unordered_map<const GameObject*, Mat4>& out, const GameObject& o, const Mat4& c) {
    auto it = out.find(&o);
    out[&o] = it == out.end() ? c : c * it->second;
}

// Progress 0..1 of the clip played while `param` is set, or of a 1 s loop of the animator's phase.
float ClipProgress(const Animator& a, const std::string& param) {
    for (const AnimClip& c : a.clips)
        if (c.playWhile == param && c.playing && c.length > 0)
            return std::clamp(c.time / c.length, 0.0f, 1.0f);
    return a.phase - std::floor(a.phase);
}

Mat4 RotX(float deg) {
    return glm::rotate(Mat4(1), glm::radians(deg), Vec3(1, 0, 0));
}
Mat4 RotY(float deg) {
    return glm::rotate(Mat4(1), glm::radians(deg), Vec3(0, 1, 0));
}
Mat4 Move(Vec3 v) {
    return glm::translate(Mat4(1), v);
}

} // namespace

void ProceduralMotion::Collect(const std::vector<GameObject*>& objects) {
    corrections_.clear();
    for (GameObject* o : objects) {
        const Animator* a = o->Get<Animator>();
        if (!a || !o->activeInHierarchy()) continue;
        const float t = a->phase; // seconds of scaled time: the motion freezes with the game
        const AnimMotion& m = a->motion;
        const bool striding = On(*a, m.stride);
        Mat4 body(1);
        bool moved = false;
        if (On(*a, m.spin)) {
            body = body * Move(Vec3(0, 0.18f * std::abs(std::sin(t * 7.0f)), 0)) *
                   RotY(std::fmod(t * 220.0f, 360.0f));
            moved = true;
        } else if (striding) {
            // Two steps per stride, 2.6 strides a second; a slight forward lean.
            body = body * Move(Vec3(0, 0.12f * std::abs(std::sin(t * kPi * 2.6f)), 0)) * RotX(6.0f);
            moved = true;
        }
        if (On(*a, m.slump)) {
            // Hangs its head: slumps forward, sinks a little and sways slowly from side to side.
            body = body * Move(Vec3(0, -0.06f, 0)) * RotX(18.0f) *
                   glm::rotate(Mat4(1), glm::radians(9.0f * std::sin(t * 2.2f)), Vec3(0, 0, 1));
            moved = true;
        }
        if (On(*a, m.tuck)) {
            body = body * RotX(25.0f) * glm::scale(Mat4(1), Vec3(1.1f, 0.72f, 1.1f));
            moved = true;
        }
        if (On(*a, m.flinch)) {
            float p = ClipProgress(*a, m.flinch);
            float k = std::sin(kPi * std::min(p * 2.0f, 1.0f)); // quick lean back and return
            body = body * Move(Vec3(0, 0, -0.2f * k)) * RotX(-30.0f * k);
            moved = true;
        }
        if (moved) AddCorrection(corrections_, *o, body);
        const Vec3 up = o->up(), right = o->right();
        const float height = std::abs(o->lossyScale().y);
        if (striding && !m.legs.empty()) {
            // Legs swing about their hips, opposite to each other.
            std::vector<const GameObject*> legs;
            Legs(*o, 4, m.legs, legs);
            for (std::size_t i = 0; i < legs.size(); ++i) {
                const GameObject& leg = *legs[i];
                Vec3 hip = leg.position() + up * std::abs(leg.lossyScale().y);
                float swing = 35.0f * std::sin(t * kPi * 2.6f + (i % 2 ? kPi : 0.0f));
                AddWorld(corrections_, leg, AboutPivot(hip, right, swing));
            }
        }
        if (On(*a, m.toss)) {
            // Overhand throw about the shoulder: the hand winds back, then whips forward and down.
            float p = ClipProgress(*a, m.toss);
            float deg = p < 0.35f ? -70.0f * (p / 0.35f)
                                  : -70.0f + 190.0f * std::sin(kPi * 0.5f * (p - 0.35f) / 0.65f);
            for (const GameObject* part : ThrowingParts(*o, m.tossParts)) {
                Vec3 shoulder =
                    part == o ? o->position() + up * 0.9f * height : part->position() + up * 0.35f * height;
                AddWorld(corrections_, *part, AboutPivot(shoulder, right, deg));
            }
        }
    }
}

Mat4 ProceduralMotion::WorldOf(const GameObject& o) const {
    Mat4 m = o.localToWorld();
    if (corrections_.empty()) return m;
    for (const GameObject* p = &o; p; p = p->parent()) {
        auto it = corrections_.find(p);
        if (it != corrections_.end()) m = it->second * m;
    }
    return m;
}

} // namespace fx
