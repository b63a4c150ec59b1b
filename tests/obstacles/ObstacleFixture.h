#pragma once
// The combat scene (physics, the character with a kinematic body and its own frame step off) plus
// helpers that place obstacles built in code: a trigger box with a kinematic body and the behaviour.
#include "tests/combat/CombatFixture.h"

#include <string>

namespace fxtest {

struct ObstacleFixture : CombatFixture {
    ObstacleFixture() { ch->bombCount = 10; }

    /// An object at `at` with a trigger box of `size`, a kinematic body and the behaviour T.
    template <class T>
    T& Put(fx::Vec3 at, fx::Vec3 size = fx::Vec3(1), fx::GameObject* parent = nullptr,
           const std::string& name = "obstacle") {
        fx::GameObject* o = scene.CreateObject(name, parent);
        if (parent)
            o->setLocalPosition(at);
        else
            o->setPosition(at);
        auto& box = o->Add<fx::Collider>();
        box.size = size;
        box.isTrigger = true;
        auto& rb = o->Add<fx::Rigidbody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        return o->AddBehaviour<T>();
    }

    /// An object with an audio source playing `clip`.
    fx::Obj Sound(const std::string& clip) {
        fx::GameObject* o = scene.CreateObject(clip);
        o->Add<fx::AudioSource>().clip = clip;
        return o->handle();
    }

    /// Runs frames of 1/60 s for `seconds`.
    void Run(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    /// An object with a tag other than the character's.
    fx::GameObject* stranger() {
        fx::GameObject* o = scene.CreateObject("stranger");
        o->setTag("Enemy");
        return o;
    }

    bool Shot() const { return Anim().GetBool("shot"); }
};

} // namespace fxtest
