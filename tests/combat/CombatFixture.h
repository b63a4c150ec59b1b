#pragma once
// A small hand-built scene for combat: a physics world, the game controller (its start-up switched
// off, so the tests set the run flags themselves), the character with the parts combat touches,
// and the combat pieces built in code: splash, explosion and egg templates, enemies in their group
// layout, and helpers to count copies. The character's body is kinematic and its own frame step
// is off, so it stays where a test puts it and the tests call its operations themselves.
#include "game/character/CameraFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/services/Haptics.h"
#include "platform/services/Platform.h"
#include "platform/storage/MemoryPrefs.h"
#include "platform/ui/UIElement.h"

#include <functional>
#include <memory>
#include <string>

#include "game/GameModule.h"
#include "game/combat/AreaCollider.h"
#include "game/combat/BombController.h"
#include "game/combat/EnemyController.h"
#include "game/combat/Explosion.h"
#include "game/combat/Splash.h"

#include <vector>

namespace fxtest {

struct CombatScene {
    CombatScene() {
        platform.prefs = &prefs;
        platform.haptics = &haptics;
        scene.SetPlatform(&platform);
        scene.SetPhysics(std::make_unique<fx::PhysicsWorld>(scene));
        scene.MakeCurrent();
        GameSetup::playVibration = true;

        // The controller first: the character finds it by name when it wakes.
        fx::GameObject* g = scene.CreateObject("GameSetup");
        gs = &g->AddBehaviour<GameSetup>();
        gs->enabled = false; // no start-up; the level-loop tests call its frame step themselves
        gs->inputBlock = false;

        character = scene.CreateObject("Character");
        character->setTag("Player");
        auto& rb = character->Add<fx::Rigidbody>();
        rb.freezeRotation = true;
        auto& box = character->Add<fx::Collider>();
        box.isTrigger = true;
        character->Add<fx::Animator>();
        fx::GameObject* clothObj = Child("cloth");
        clothObj->Add<fx::Cloth>();
        fx::GameObject* music = Child("mainMusicLoop");
        music->Add<fx::AudioSource>().clip = "music";
        music->SetActive(false);
        fx::GameObject* fallSound = Child("gameEndSound3");
        fallSound->Add<fx::AudioSource>().clip = "gameEndSound3";

        ch = &character->AddBehaviour<MyCharacterController>();
        ch->anim = character->handle();
        ch->cloth = clothObj->handle();
        ch->mainMusicLoop = music->handle();
        ch->gameEndSound3 = fallSound->handle();
        ch->rig = Child("rig")->handle();
        ch->mesh = Child("mesh")->handle();
        ch->rigPelvis = scene.CreateObject("pelvis", ch->rig.get())->handle();
        ch->handSocket = Child("handSocket")->handle();
        ch->bulletSocket = Child("bulletSocket")->handle();
        ch->bulletSocket->setLocalPosition(fx::Vec3(0, 1, 0.5f));
        ch->egletSpawn = Child("egletSpawn")->handle();
        ch->eglet1 = Child("eglet1")->handle();
        ch->eglet2 = Child("eglet2")->handle();
        ch->crown = Child("crown")->handle();
        ch->cannon = Child("cannon")->handle();
        ch->eggMaterial = scene.material("eggMaterial");
        ch->water = scene.CreateObject("water")->handle();
        ch->water->setPosition(fx::Vec3(0, -1, 0));

        // The character's UI: the power bar and the egg count.
        fx::GameObject* canvas = Ui("CharacterCanvas");
        ch->powerGO = Ui("powerGO", canvas)->handle();
        ch->powerGO->SetActive(false);
        fx::GameObject* fillObj = Ui("powerFill", ch->powerGO.get());
        fx::UIElement& fill = *fillObj->Get<fx::UIElement>();
        fill.hasImage = true;
        fill.image.filled = true;
        ch->powerFill = fillObj->handle();
        ch->bombCountText = Ui("bombCountText", canvas)->handle();
        ch->bombCountText->Get<fx::UIElement>()->hasText = true;

        // Templates the run copies or resizes.
        ch->bullet = Template("bullet");
        ch->destroyParticle = Template("destroyParticle");
        ch->castleExplode = Template("castleExplode");
        ch->targetShow = Template("targetShow");
        ch->area = Template("area");
        ch->particleExplode = Template("particleExplode");
        scene.CreateTemplate("particleExplodeInner", ch->particleExplode.get());

        blastPoint = scene.CreateObject("toExplodePos");
        blastPoint->setPosition(fx::Vec3(0, 0, 500));
        ch->toExplodePos = blastPoint->handle();

        camera = scene.CreateObject("Main Camera");
        cam = &camera->AddBehaviour<CameraFollow>();
        cam->target = character->handle();
        cam->gs = gs;
        camera->setPosition(fx::Vec3(0, 3.2f, -5));
        ch->cameraFollow = cam;

        gs->myCharacterController = ch;
        gs->character = character->handle();
        ch->speed = 7;
    }

    /// An empty child of the character.
    fx::GameObject* Child(const std::string& name) { return scene.CreateObject(name, character); }
    /// A UI element (a full-screen rectangle unless the test sizes it).
    fx::GameObject* Ui(const std::string& name, fx::GameObject* parent = nullptr) {
        fx::GameObject* o = scene.CreateObject(name, parent);
        auto& e = o->Add<fx::UIElement>();
        e.anchorMin = fx::Vec2(0);
        e.anchorMax = fx::Vec2(1);
        e.sizeDelta = fx::Vec2(0);
        return o;
    }
    fx::Obj Template(const std::string& name) { return scene.CreateTemplate(name)->handle(); }

    /// The run is on: the controller's flag and a moving body, as the starting tap leaves them.
    void StartRun() {
        gs->gameStarted = true;
        character->Get<fx::Rigidbody>()->setKinematic(false);
    }

    /// One frame of `seconds` real time; `feed` gives the frame's input.
    void Frame(double seconds = 1.0 / 60, const std::function<void(fx::Input&)>& feed = {}) {
        scene.input().BeginFrame();
        if (feed) feed(scene.input());
        scene.Frame(seconds);
    }
    void Frames(int n, double seconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            Frame(seconds);
    }

    /// Copies of a template (or any objects) by name in the scene.
    int CountNamed(const std::string& name) const {
        int n = 0;
        for (fx::GameObject* o : scene.AllObjects())
            if (o->name() == name && !o->destroyed()) ++n;
        return n;
    }

    fx::Vec3 Pos() const { return character->position(); }
    void Place(fx::Vec3 p) { character->setPosition(p); }
    fx::Animator& Anim() const { return *character->Get<fx::Animator>(); }
    float Fill() const { return ch->powerFill->Get<fx::UIElement>()->image.fillAmount; }
    void SetFill(float f) { ch->powerFill->Get<fx::UIElement>()->image.fillAmount = f; }

    fx::Scene scene;
    fx::MemoryPrefs prefs;
    fx::LocalHaptics haptics;
    fx::Platform platform;
    GameSetup* gs = nullptr;
    MyCharacterController* ch = nullptr;
    CameraFollow* cam = nullptr;
    fx::GameObject* character = nullptr;
    fx::GameObject* camera = nullptr;
    fx::GameObject* blastPoint = nullptr;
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
