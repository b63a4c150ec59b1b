#pragma once
// A small hand-built scene for the run: the game controller (its start-up switched off, so the
// tests set the run flags themselves), the character with every part the run touches, the camera
// and the UI of the level end. No content files and, unless asked for, no physics world: the
// character's velocity is then only recorded, and the tests place it where they need it.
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
#include "platform/render/model/Materials.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/services/Haptics.h"
#include "platform/services/Platform.h"
#include "platform/storage/MemoryPrefs.h"
#include "platform/ui/UIElement.h"

#include <functional>
#include <memory>
#include <string>

namespace fxtest {

struct RunFixture {
    explicit RunFixture(bool withPhysics = false) {
        platform.prefs = &prefs;
        platform.haptics = &haptics;
        scene.SetPlatform(&platform);
        if (withPhysics) scene.SetPhysics(std::make_unique<fx::PhysicsWorld>(scene));

        // The controller first: the character finds it by name when it wakes.
        fx::GameObject* g = scene.CreateObject("GameSetup");
        gs = &g->AddBehaviour<GameSetup>();
        gs->playVibration = true;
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
        auto& loop = music->Add<fx::AudioSource>();
        loop.clip = "music";
        loop.playOnAwake = true;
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
        ch->eggMaterial = Materials(scene).material("eggMaterial");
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

} // namespace fxtest
