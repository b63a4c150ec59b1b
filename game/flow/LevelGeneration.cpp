// The level build: the reset before a run, the track chunks, the end piece, the castle with its
// active parts and fire-ball cannons, the enemies' area markers, and the level's theme.
#include "game/SceneRefs.h"
#include "game/character/CameraFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/combat/CannonController.h"
#include "game/combat/CastleController.h"
#include "game/flow/GameSetup.h"
#include "platform/anim/Animator.h"
#include "platform/core/Saturate.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/services/Platform.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kWho = "GameSetup";

// Chunks stand at this height so that their tops sit just under the character's feet.
constexpr float kChunkY = -0.02f;
// Half lengths of the two chunk kinds (10 and 30 units).
constexpr int kShortHalf = 5, kLongHalf = 15;
// A castleLevel far outside 0..3 (an edited store) would ask for millions of chunks; the build
// never places more than this many.
constexpr int kMaxChunks = 64;

struct Theme {
    fx::Color track, obstacle;
    int splashVariant;
};

// Colours per level 1..12; level 12 and above share the last row. Levels below 1 (only an edited
// store holds them) use level 1's row, the same rule as the pool and end-piece tables.
constexpr std::array<Theme, 12> kThemes{{
    {{245, 106, 49, 255}, {254, 208, 0, 255}, 0},
    {{245, 106, 49, 255}, {178, 35, 253, 255}, 0},
    {{255, 204, 0, 255}, {178, 35, 253, 255}, 3},
    {{245, 49, 131, 255}, {89, 227, 180, 255}, 1},
    {{255, 204, 0, 255}, {214, 95, 34, 255}, 3},
    {{245, 49, 71, 255}, {255, 204, 0, 255}, 4},
    {{255, 204, 0, 255}, {178, 35, 253, 255}, 3},
    {{49, 245, 137, 255}, {255, 204, 0, 255}, 5},
    {{245, 49, 71, 255}, {255, 204, 0, 255}, 4},
    {{245, 49, 131, 255}, {89, 227, 180, 255}, 1},
    {{49, 245, 137, 255}, {255, 204, 0, 255}, 5},
    {{245, 106, 49, 255}, {255, 204, 0, 255}, 0},
}};

struct Water {
    fx::Color deep, shallow;
};

// Water colours by ChangeEnviorment index (level % 5); the sky material is picked alongside.
constexpr std::array<Water, 5> kWater{{
    {{99, 219, 63, 255}, {255, 234, 194, 255}},
    {{68, 207, 255, 255}, {181, 255, 254, 255}},
    {{255, 218, 68, 255}, {255, 150, 110, 255}},
    {{151, 84, 200, 255}, {204, 113, 212, 255}},
    {{200, 84, 115, 255}, {255, 227, 189, 255}},
}};

// Fire-ball cannons by castle number: none below 8, one for 8..14, two for 15..25, three from 26.
int FireBallCannons(int baseLevel) {
    if (baseLevel >= 26) return 3;
    if (baseLevel >= 15) return 2;
    if (baseLevel >= 8) return 1;
    return 0;
}

bool IsInside(const fx::GameObject* o, const fx::GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

} // namespace

void GameSetup::GenerateWorld() {
    fx::Scene& s = scene();
    MyCharacterController* ch = myCharacterController.get();
    if (!ch) game::WarnMissing(kWho, "myCharacterController");
    CameraFollow* cam = ch ? ch->cameraFollow.get() : nullptr;
    if (ch && !cam) game::WarnMissing("MyCharacterController", "cameraFollow");
    fx::Animator* anim = ch ? game::AnimOf(ch->anim) : nullptr;
    if (ch && !anim) game::WarnMissing("MyCharacterController", "anim (animator)");
    fx::GameObject* body = ch ? ch->gameObject() : nullptr;
    fx::Rigidbody* rb = body ? body->Get<fx::Rigidbody>() : nullptr;

    // 1. Coins saved (they include the diamonds of the last run) and the build state reset.
    if (ch) ch->saveTheGirl = false;
    if (fx::PrefsStore* p = s.platformOrNull() ? s.platform().prefs : nullptr) p->SetInt("myCoin", myCoin);
    game::SetText(myCoinText, std::to_string(myCoin), kWho, "myCoinText");
    shortBefore = true;
    startSize = 10;
    gameStarted = false;
    gameDied = false;

    // 2. The character's body back at the start line, standing still.
    if (ch) {
        if (fx::Collider* c = body->Get<fx::Collider>()) c->setTrigger(true);
        ch->droppingDown = false;
        ch->denge = false;
        ch->started = false;
        if (anim) {
            anim->SetBool("dance", false);
            anim->SetBool("carefull", false);
        }
        game::SetActive(ch->rig, true, "MyCharacterController", "rig");
        game::SetActive(ch->mesh, true, "MyCharacterController", "mesh");
        if (rb) {
            rb->setKinematic(false);
            rb->setVelocity(fx::Vec3(0));
            rb->setAngularVelocity(fx::Vec3(0));
        }
        if (anim) anim->SetBool("jump", false);
        ch->donce = false;
        ch->scale = false;
        ch->force = false;
        ch->jump = false;
        game::SetActive(ch->mainMusicLoop, false, "MyCharacterController", "mainMusicLoop");
        if (cam) cam->force = false;
        if (anim) {
            anim->SetLayerWeight(1, 1.0f);
            anim->SetBool("force", false);
            anim->SetBool("started", false);
        }
        body->setPosition(fx::Vec3(0));
        body->setRotation(fx::Identity());
        // Not in the reset list of the level start, but the run relies on them: before the first
        // short jump of a level the ground hold is on (the landing point of the last level's jump
        // would switch it off until the character passed it), and a release seen by no late update
        // (it came while the fail screen was up) must not leave a drag half open.
        ch->jumpEndPos = fx::Vec3(0);
        ch->shortJump = false;
        ch->clicked = false;
        ch->canMove = false;
        ch->mousePosx = 0;
        ch->mousePosxMoved = 0;

        // 3. The shop levels onto the character.
        ch->Upgrade();
    }

    // 4. The camera behind and above the start line, looking down 30 degrees.
    if (cam) {
        cam->offset = fx::Vec3(0, 4, -5);
        cam->speedUp = false;
        cam->go().setPosition(fx::Vec3(0, 3.2f, -5));
        cam->go().setRotation(fx::Euler(30, 0, 0));
    }

    // 5. The run state of the character.
    if (ch) {
        ch->speed = 7;
        ch->count = 0;
        ch->powerUp_cannon = false;
        if (fx::GameObject* e = ch->egletSpawn.get()) {
            e->SetActive(true);
            e->setLocalScale(fx::Vec3(0.6f));
        } else {
            game::WarnMissing("MyCharacterController", "egletSpawn");
        }
        ch->soundDecrease = false;
        if (rb) rb->setKinematic(true);
        ch->splashes = 0;
        ch->healCount = 0;
        if (cam) {
            cam->forAWhile = false;
            cam->donce = false;
        }
        ch->exploded = false;
        ch->powerUp_twoBomb = false;
        ch->power = 0;
        game::SetActive(ch->cannon, false, "MyCharacterController", "cannon");
        ch->cannonTimerFinish = 0;
        if (anim) anim->SetBool("cannon", false);
        game::SetActive(ch->crown, false, "MyCharacterController", "crown");
        if (anim) anim->SetBool("shot", false);
        // Switching the outfit's cloth off and on re-seats it at the start line.
        if (fx::Cloth* cloth = ch->cloth ? ch->cloth->Get<fx::Cloth>() : nullptr) {
            cloth->SetEnabled(false);
            cloth->SetEnabled(true);
        }
    }

    // 6. The start screen.
    if (fx::GameObject* t = tapTap.get())
        t->setLocalScale(fx::Vec3(1)); // the UI element scales with its object
    else
        game::WarnMissing(kWho, "tapTap");
    if (ch)
        if (fx::GameObject* pelvis = ch->rigPelvis.get()) pelvis->setLocalScale(fx::Vec3(1));
    game::SetActive(remotConfigThing, true, kWho, "remotConfigThing");
    {
        // The caption only shows when the strip holds at least one promoted game.
        fx::GameObject* strip = remotConfigThing.get();
        fx::GameObject* first = strip ? strip->child(0) : nullptr;
        game::SetActive(remotConfightThingText, first && first->childCount() > 0, kWho,
                        "remotConfightThingText");
    }
    game::SetActive(settingsButton, true, kWho, "settingsButton");
    if (fx::UIElement* e = game::UiOf(eggCounter, kWho, "eggCounter"))
        e->anchoredPosition = fx::Vec2(68, -20);
    // Whatever screen led here (an end screen hides the castle number, the wardrobe the counters),
    // the start screen shows the egg counter and the castle number, with no panel left open.
    game::SetActive(eggCounter, true, kWho, "eggCounter");
    game::SetActive(levelShower, true, kWho, "levelShower");
    game::SetActive(myClothsGO, false, kWho, "myClothsGO");
    game::SetActive(backButton, false, kWho, "backButton");
    game::SetActive(settings, false, kWho, "settings");
    game::SetActive(blackFilter, false, kWho, "blackFilter");
    game::SetActive(failScreen, false, kWho, "failScreen");
    game::SetActive(gameFinishObj, false, kWho, "gameFinishObj");
    game::SetActive(clothRewardObj, false, kWho, "clothRewardObj");
    for (fx::Obj* o : {&clothRewardObj, &failScreen, &gameFinishObj})
        if (fx::GameObject* g = o->get()) g->setLocalScale(fx::Vec3(0));
    game::SetActive(startButton, true, kWho, "startButton");
    canStart = true;
    game::SetActive(attackSpeedButton, true, kWho, "attackSpeedButton");

    // 7. The egg colour back to blue (power-ups tint it).
    if (ch && ch->eggMaterial)
        ch->eggMaterial->SetColor("_Color", fx::Color{69, 124, 255, 255});
    else if (ch)
        game::WarnMissing("MyCharacterController", "eggMaterial");

    // 8. The shop and the progress icons instead of the run's progress bar.
    game::SetActive(inGameProgress, false, kWho, "inGameProgress");
    game::SetActive(progressLevel, true, kWho, "progressLevel");
    game::SetActive(openClothGO, true, kWho, "openClothGO");
    game::SetActive(startBombCountButton, true, kWho, "startBombCountButton");
    game::SetActive(areaEffectButton, true, kWho, "areaEffectButton");
    game::SetActive(allUpgrades, true, kWho, "allUpgrades");

    // 9. Castle icons and "Castle N" without advancing anything; 10. the track.
    EndGame(true);
    GenerateMap();
}

void GameSetup::GenerateMap() {
    fx::Scene& s = scene();
    fx::Random& rnd = s.random();

    // 1. The previous track goes at the end of this frame.
    for (fx::GameObject* o : s.FindGameObjectsWithTag("Map"))
        s.Destroy(o);

    // 2. Seven chunks on the first level, eight from the second.
    // Stored levels below 1 (only an edited store holds them) are kept as they are, but every
    // table below (chunk count, pool, end piece, colours) answers for them as for level 1, and
    // the water/sky index folds level % 5 into 0..4.
    generateSize = level <= 1 ? 7 : 8;

    // Draws a uniform index of a pool; an empty pool yields 0, like a draw over nothing.
    auto draw = [&rnd](const std::vector<fx::Obj>& pool) {
        return rnd.Range(0, static_cast<int>(pool.size()));
    };
    auto coin = [&rnd]() { return rnd.Range(0, 2); };

    // Places pool[i] after the last chunk: short chunks are 10 long, long ones 30; any other
    // forward scale places nothing.
    auto place = [&](const std::vector<fx::Obj>& pool, int i, const char* poolName) {
        fx::GameObject* t =
            i >= 0 && i < static_cast<int>(pool.size()) ? pool[static_cast<std::size_t>(i)].get() : nullptr;
        if (!t) {
            game::WarnMissing(kWho, std::string(poolName) + "[" + std::to_string(i) + "]");
            return;
        }
        const float forward = t->localScale().z;
        const int gap = shortBefore ? kShortHalf : kLongHalf;
        int z;
        if (forward == 1.0f) {
            z = startSize + gap + kShortHalf;
            shortBefore = true;
        } else if (forward == 3.0f) {
            z = startSize + gap + kLongHalf;
            shortBefore = false;
        } else {
            return;
        }
        startSize = z;
        s.Instantiate(t, fx::Vec3(0, kChunkY, static_cast<float>(z)), fx::Identity());
    };

    if (castleLevel == kBonusCastle) {
        // 3. The bonus castle: three chunks of its own pool, whatever the level; no theme change.
        for (int k = 0; k < 3; ++k)
            place(bonusMaps, draw(bonusMaps), "bonusMaps");
    } else {
        // 4. castleLevel + generateSize chunks, each drawn after the level's theme is applied.
        // Every row makes all of its draws, also the unused one, so a level's random sequence
        // does not depend on which pool the coin picked; levels 6, 8 and 10 toss per chunk.
        const int n = std::clamp(fx::SatAdd(castleLevel, generateSize), 0, kMaxChunks);
        for (int k = 0; k < n; ++k) {
            ApplyTheme();
            if (level <= 1) {
                place(level00Maps, draw(level00Maps), "level00Maps");
            } else if (level == 2) {
                place(level0Maps, draw(level0Maps), "level0Maps");
            } else if (level == 3) {
                place(level1Maps, draw(level1Maps), "level1Maps");
            } else if (level == 4) {
                place(level2Maps, draw(level2Maps), "level2Maps");
            } else if (level == 5) {
                place(level3Maps, draw(level3Maps), "level3Maps");
            } else if (level == 6) {
                const int c = coin();
                const int i = draw(level4Maps);
                const int j = draw(level3Maps);
                if (c == 1)
                    place(level4Maps, i, "level4Maps");
                else
                    place(level3Maps, j, "level3Maps");
            } else if (level == 7) {
                place(level4Maps, draw(level4Maps), "level4Maps");
            } else if (level == 8) {
                const int c = coin();
                const int i = draw(level5Maps);
                const int j = draw(level4Maps);
                if (c == 1)
                    place(level5Maps, i, "level5Maps");
                else
                    place(level4Maps, j, "level4Maps");
            } else if (level == 9) {
                place(level5Maps, draw(level5Maps), "level5Maps");
            } else if (level == 10) {
                const int c = coin();
                const int j = draw(level5Maps);
                const int i = draw(level6Maps);
                if (c == 1)
                    place(level6Maps, i, "level6Maps");
                else
                    place(level5Maps, j, "level5Maps");
            } else {
                place(level6Maps, draw(level6Maps), "level6Maps");
            }
        }
    }

    // --- the end piece: its centre 30 past the far end of the last chunk ---
    decreaseAmount = shortBefore ? 35 : 45;
    fx::Obj end;
    if (castleLevel == kBonusCastle)
        end = bonusFinish;
    else if (level <= 1)
        end = level00End;
    else if (level == 2)
        end = level0End;
    else if (level == 3)
        end = level1End;
    else if (level == 4)
        end = level2End;
    else if (level == 5)
        end = level3End;
    else if (level == 6)
        end = level4End;
    else if (level == 7)
        end = level5End;
    else
        end = level6End;
    if (fx::GameObject* t = end.get())
        s.Instantiate(t, fx::Vec3(0, kChunkY, static_cast<float>(startSize + decreaseAmount)),
                      fx::Identity());
    else
        game::WarnMissing(kWho, "end piece for level " + std::to_string(level));
    startSize += decreaseAmount;

    // --- the castle, 45 past the end piece's centre ---
    MyCharacterController* ch = myCharacterController.get();
    const fx::Vec3 castlePos(0, 0, static_cast<float>(startSize + 45));
    const bool bonus = castleLevel == kBonusCastle;
    if (ch && ch->gameWon) {
        // The last castle was won or skipped: a fresh one replaces it.
        for (fx::GameObject* old : s.FindGameObjectsWithTag("Castle"))
            s.Destroy(old);
        fx::GameObject* templ = bonus ? bonusCastle.get() : castleBase.get();
        fx::GameObject* castle = templ ? s.Instantiate(templ, castlePos, fx::Identity()) : nullptr;
        if (!castle) {
            game::WarnMissing(kWho, bonus ? "bonusCastle" : "castleBase");
        } else {
            ch->castle = fx::Obj(castle->child(0));
            ch->toExplodePos = fx::Obj(castle->child(1));
            if (!bonus) ch->cagePos = fx::Obj(castle->child(3));
        }
        if (bonus) {
            castleEnemyCount = 0;
        } else if (castle) {
            // min(baseLevel, parts) parts come alive; each one's enemies must be beaten.
            castleEnemyCount = 0;
            if (CastleController* cc = castle->GetBehaviour<CastleController>()) {
                const int n = static_cast<int>(
                    std::min<long long>(std::max(baseLevel, 0), static_cast<long long>(cc->parts.size())));
                for (int i = 0; i < n; ++i) {
                    if (fx::GameObject* part = cc->parts[static_cast<std::size_t>(i)].get())
                        part->SetActive(true);
                    castleEnemyCount = i + 1;
                }
            } else {
                game::WarnMissing(kWho, "CastleController on castleBase");
            }
            // The first cannons of the new castle, in tag-search order, shoot fire balls.
            int fire = FireBallCannons(baseLevel);
            for (fx::GameObject* g : s.FindGameObjectsWithTag("bigCannon")) {
                if (fire <= 0) break;
                if (!IsInside(g, castle)) continue; // the old castle's cannons go this frame
                if (CannonController* cannon = g->GetBehaviour<CannonController>()) {
                    cannon->fireBall = true;
                    --fire;
                }
            }
        }
        ch->castlePlayerEnemyKill = 0;
    } else {
        // A retry (or the first build): the castle stays as it was left, kills and all.
        fx::GameObject* castle = s.FindWithTag("Castle");
        if (castle) {
            castle->setPosition(castlePos);
            // The character aims at the castle that is there (the scene's own one on the first build).
            if (ch) {
                if (!ch->castle) ch->castle = fx::Obj(castle->child(0));
                if (!ch->toExplodePos) ch->toExplodePos = fx::Obj(castle->child(1));
                if (!ch->cagePos && !bonus) ch->cagePos = fx::Obj(castle->child(3));
            }
        } else {
            game::WarnMissing(kWho, "scene object tagged Castle");
        }
        if (fx::GameObject* girl = s.FindWithTag("Princess"))
            if (fx::Animator* a = girl->Get<fx::Animator>()) a->SetBool("fail", false);
    }
    if (ch) ch->gameWon = false;

    RescaleAreaMarkers();

    // --- water and sky, then the two settling sequences ---
    ChangeEnviorment(level % 5);
    StartCoroutine(DelayForBug());
    StartCoroutine(VisibleBug());
}

void GameSetup::ApplyTheme() {
    const std::size_t row =
        static_cast<std::size_t>(std::clamp(level, 1, static_cast<int>(kThemes.size())) - 1);
    const Theme& t = kThemes[row];
    if (materialColor)
        materialColor->SetColor("_Color", t.track);
    else
        game::WarnMissing(kWho, "materialColor");
    if (obstacleMaterial)
        obstacleMaterial->SetColor("_Color", t.obstacle);
    else
        game::WarnMissing(kWho, "obstacleMaterial");
    for (fx::Obj* effect : {&splash, &splashCastle}) {
        fx::GameObject* g = effect->get();
        if (!g) {
            game::WarnMissing(kWho, effect == &splash ? "splash" : "splashCastle");
            continue;
        }
        for (int i = 0; i < g->childCount(); ++i)
            g->child(i)->SetActive(i == t.splashVariant);
    }
}

void GameSetup::ChangeEnviorment(int index) {
    // level % 5 is negative for a negative stored level; fold it into 0..4.
    const int k = ((index % 5) + 5) % 5;
    fx::Material* skies[5] = {level5Material, level1Material, level2Material, level3Material, level4Material};
    const Water& w = kWater[static_cast<std::size_t>(k)];
    if (waterMaterial) {
        waterMaterial->SetColor("_WaterColor", w.deep);
        waterMaterial->SetColor("_WaterShallowColor", w.shallow);
    } else {
        game::WarnMissing(kWho, "waterMaterial");
    }
    if (skies[k])
        scene().sky = skies[k];
    else
        game::WarnMissing(kWho, "level" + std::to_string(k == 0 ? 5 : k) + "Material");
}

fx::Co GameSetup::DelayForBug() {
    co_await fx::WaitSeconds(0.1);
    ChangeEnviorment(level % 5);
    co_await fx::WaitSeconds(1.9);
    skipped = false;
}

fx::Co GameSetup::VisibleBug() {
    co_await fx::WaitSeconds(0.1);
    co_await fx::WaitSeconds(0.01);
    MyCharacterController* ch = myCharacterController.get();
    if (fx::GameObject* pelvis = ch ? ch->rigPelvis.get() : nullptr) pelvis->setPosition(fx::Vec3(0));
}

void GameSetup::RescaleAreaMarkers() {
    // The enemies' area markers (child 1 of each enemy's grandparent) show the blast size.
    const MyCharacterController* ch = myCharacterController.get();
    const float area = 0.8f + 0.02f * (ch ? ch->areaOfEffect : 0.0f);
    for (fx::GameObject* e : scene().FindGameObjectsWithTag("Enemy")) {
        fx::GameObject* gp = e->parent() ? e->parent()->parent() : nullptr;
        if (fx::GameObject* marker = gp ? gp->child(1) : nullptr) marker->setLocalScale(fx::Vec3(area));
    }
}
