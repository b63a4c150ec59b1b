#pragma once
// A small scene with a game controller and a character whose pools, end pieces, castles and
// materials are made in code, so that the level build can be checked against chosen chunk lengths
// and castle shapes. Neither behaviour gets frame calls: the build is called directly and a frame
// only runs to carry out the destroys and sequences.
#include "game/character/CameraFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/CannonController.h"
#include "game/combat/CastleController.h"
#include "game/flow/GameSetup.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/render/model/Materials.h"
#include "platform/services/Haptics.h"
#include "platform/services/Platform.h"
#include "platform/storage/MemoryPrefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flowtest {

class LevelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform.prefs = &prefs;
        platform.haptics = &haptics;
        scene.SetPlatform(&platform);
        fx::GameObject* g = scene.CreateObject("GameSetup");
        gs = &g->AddBehaviour<GameSetup>();
        gs->enabled = false;
        fx::GameObject* c = scene.CreateObject("Character");
        c->setTag("Player");
        ch = &c->AddBehaviour<MyCharacterController>();
        ch->enabled = false;
        gs->myCharacterController = ch;
        gs->materialColor = Materials(scene).material("materialColor");
        gs->obstacleMaterial = Materials(scene).material("obstacleMaterial");
        gs->waterMaterial = Materials(scene).material("waterMaterial");
        gs->level1Material = Materials(scene).material("level1Material");
        gs->level2Material = Materials(scene).material("level2Material");
        gs->level3Material = Materials(scene).material("level3Material");
        gs->level4Material = Materials(scene).material("level4Material");
        gs->level5Material = Materials(scene).material("level5Material");
        gs->splash = SplashTemplate("splash");
        gs->splashCastle = SplashTemplate("splashCastle");
        std::vector<fx::Obj>* pools[] = {&gs->level00Maps, &gs->level0Maps, &gs->level1Maps,
                                         &gs->level2Maps,  &gs->level3Maps, &gs->level4Maps,
                                         &gs->level5Maps,  &gs->level6Maps, &gs->bonusMaps};
        const char* names[] = {"level00Maps", "level0Maps", "level1Maps", "level2Maps", "level3Maps",
                               "level4Maps",  "level5Maps", "level6Maps", "bonusMaps"};
        for (int i = 0; i < 9; ++i)
            *pools[i] = {Chunk(std::string(names[i]) + "_short", 1)};
        fx::Obj* ends[] = {&gs->level00End, &gs->level0End, &gs->level1End, &gs->level2End,  &gs->level3End,
                           &gs->level4End,  &gs->level5End, &gs->level6End, &gs->bonusFinish};
        const char* endNames[] = {"level00End", "level0End", "level1End", "level2End",  "level3End",
                                  "level4End",  "level5End", "level6End", "bonusFinish"};
        for (int i = 0; i < 9; ++i) {
            fx::GameObject* e = scene.CreateTemplate(std::string("end_") + endNames[i]);
            e->setTag("Map");
            *ends[i] = fx::Obj(e);
        }
        gs->castleBase = Castle("castleBase", 12, 4);
        gs->bonusCastle = Castle("bonusCastle", 0, 0);
    }

    /// A chunk template of forward scale `z`, tagged "Map".
    fx::Obj Chunk(const std::string& name, float z) {
        fx::GameObject* t = scene.CreateTemplate(name);
        t->setTag("Map");
        t->setLocalScale(fx::Vec3(1, 1, z));
        return fx::Obj(t);
    }

    fx::Obj SplashTemplate(const std::string& name) {
        fx::GameObject* t = scene.CreateTemplate(name);
        for (int i = 0; i < 6; ++i)
            scene.CreateTemplate(name + std::to_string(i), t)->SetActive(i == 2);
        return fx::Obj(t);
    }

    /// A castle template: children 0 aim, 1 blast point, 2 ground, 3 cage; then `parts` parts held
    /// inactive and `cannons` "bigCannon" cannons.
    fx::Obj Castle(const std::string& name, int parts, int cannons) {
        fx::GameObject* t = scene.CreateTemplate(name);
        t->setTag("Castle");
        for (const char* n : {"aim", "toExplodePos", "ground", "cage"})
            scene.CreateTemplate(n, t);
        auto& cc = t->AddBehaviour<CastleController>();
        fx::GameObject* holder = scene.CreateTemplate("parts", t);
        for (int i = 0; i < parts; ++i) {
            fx::GameObject* p = scene.CreateTemplate("part" + std::to_string(i), holder);
            p->SetActive(false);
            cc.parts.push_back(fx::Obj(p));
        }
        for (int i = 0; i < cannons; ++i) {
            fx::GameObject* c = scene.CreateTemplate("cannon" + std::to_string(i), t);
            c->setTag("bigCannon");
            c->AddBehaviour<CannonController>();
        }
        return fx::Obj(t);
    }

    /// Placed chunks (not the end piece), in placement order.
    std::vector<fx::GameObject*> Chunks() const {
        std::vector<fx::GameObject*> out;
        for (fx::GameObject* o : scene.FindGameObjectsWithTag("Map"))
            if (o->name().rfind("end_", 0) != 0) out.push_back(o);
        return out;
    }
    fx::GameObject* EndPiece() const {
        for (fx::GameObject* o : scene.FindGameObjectsWithTag("Map"))
            if (o->name().rfind("end_", 0) == 0) return o;
        return nullptr;
    }
    /// Builds the map and runs one frame so that the previous level's objects are gone.
    void Build() {
        gs->GenerateMap();
        scene.Frame(1.0 / 60);
    }

    fx::Scene scene;
    fx::MemoryPrefs prefs;
    fx::LocalHaptics haptics;
    fx::Platform platform;
    GameSetup* gs = nullptr;
    MyCharacterController* ch = nullptr;
};

} // namespace flowtest
