#pragma once
// A small hand-built scene for combat: a physics world, the game controller (its start-up switched
// off, so the tests set the run flags themselves), the character with the parts combat touches,
// and the combat pieces built in code: splash, explosion and egg templates, enemies in their group
// layout, and helpers to count copies. The character's body is kinematic and its own frame step
// is off, so it stays where a test puts it and the tests call its operations themselves.
#include "tests/character/RunFixture.h"

#include "game/GameModule.h"
#include "game/combat/AreaCollider.h"
#include "game/combat/BombController.h"
#include "game/combat/EnemyController.h"
#include "game/combat/Explosion.h"
#include "game/combat/Splash.h"

#include <vector>

namespace fxtest {

// The run's scene, always with a physics world: explosions, eggs and pickups meet by contacts.
struct CombatScene : RunFixture {
    CombatScene() : RunFixture(true) {}
};

struct CombatFixture : CombatScene {
    CombatFixture() {
        game::RegisterGame();
        character->Get<fx::Rigidbody>()->isKinematic = true;
        character->Get<fx::Rigidbody>()->useGravity = false;
        ch->enabled = false;
        Place(fx::Vec3(0, 0.2f, 0));
        for (const char* s : {"bombCollectSound", "kingSound", "hitSound", "gameEndSound", "gameEndSound2"}) {
            fx::GameObject* o = Child(s);
            o->Add<fx::AudioSource>().clip = s;
            SoundField(s) = o->handle();
        }
        ch->damagedParticle = Template("damagedParticle");

        splash = scene.CreateTemplate("splash");
        splash->AddBehaviour<Splash>();

        explosion = scene.CreateTemplate("explosion");
        auto& sphere = explosion->Add<fx::Collider>();
        sphere.shape = fx::ColliderShape::Sphere;
        sphere.radius = 1.5f;
        sphere.isTrigger = true;
        explosion->Add<fx::Rigidbody>().isKinematic = true;
        explosion->AddBehaviour<Explosion>().splash = splash->handle();

        egg = scene.CreateTemplate("egg");
        auto& eggBox = egg->Add<fx::Collider>();
        eggBox.size = fx::Vec3(0.3f);
        eggBox.isTrigger = true;
        egg->Add<fx::Rigidbody>().isKinematic = true;
        egg->AddBehaviour<BombController>().explode = explosion->handle();
        ch->bomb = egg->handle();
    }

    fx::Obj& SoundField(const std::string& s) {
        if (s == "bombCollectSound") return ch->bombCollectSound;
        if (s == "kingSound") return ch->kingSound;
        if (s == "hitSound") return ch->hitSound;
        if (s == "gameEndSound") return ch->gameEndSound;
        return ch->gameEndSound2;
    }
    int Sounds(const std::string& clip) { return scene.counters().sounds[clip]; }

    /// An enemy object (tag "Enemy", trigger box, kinematic body, animator) under `parent`.
    EnemyController* Enemy(fx::GameObject* parent, fx::Vec3 localPos, int size = 1) {
        fx::GameObject* o = scene.CreateObject("enemy", parent);
        o->setLocalPosition(localPos);
        o->setTag("Enemy");
        o->Add<fx::Collider>().isTrigger = true;
        o->Add<fx::Rigidbody>().isKinematic = true;
        o->Add<fx::Animator>();
        auto& e = o->AddBehaviour<EnemyController>();
        e.size = size;
        e.splash = splash->handle();
        return &e;
    }

    /// A group at `at`: root → [leader holder → leader, area marker, member holders..., area volume].
    std::vector<EnemyController*> Group(fx::Vec3 at, const std::vector<int>& sizes, float areaSize = 6) {
        fx::GameObject* root = scene.CreateObject("group");
        root->setPosition(at);
        std::vector<EnemyController*> out;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            fx::GameObject* holder = scene.CreateObject("holder", root);
            holder->setLocalPosition(fx::Vec3(static_cast<float>(i) - 1.0f, 0, 0));
            out.push_back(Enemy(holder, fx::Vec3(0), sizes[i]));
            if (i == 0) scene.CreateObject("areaMarker", root);
        }
        fx::GameObject* area = scene.CreateObject("area", root);
        auto& box = area->Add<fx::Collider>();
        box.size = fx::Vec3(areaSize);
        box.isTrigger = true;
        area->AddBehaviour<AreaCollider>();
        return out;
    }

    /// A lone enemy in a holder at world position `at`.
    EnemyController* Lone(fx::Vec3 at, int size = 1) {
        fx::GameObject* holder = scene.CreateObject("holder");
        holder->setPosition(at);
        return Enemy(holder, fx::Vec3(0), size);
    }

    int Live(const std::string& name) const { return CountNamed(name); }

    fx::GameObject* splash = nullptr;
    fx::GameObject* explosion = nullptr;
    fx::GameObject* egg = nullptr;
};

} // namespace fxtest
