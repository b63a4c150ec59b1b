// The character's fighting: targeting, the throw with its eggs and markers, the egg count (the
// single place it changes), the floating count texts, and the castle blast with its hand-over to
// the finish.
#include "game/character/MyCharacterController.h"

#include "game/SceneRefs.h"
#include "game/character/TextController.h"
#include "game/combat/BombController.h"
#include "game/combat/CannonController.h"
#include "game/combat/EnemyController.h"
#include "game/flow/Economy.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "game/services/VibratorManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Saturate.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/VisualFx.h"
#include "platform/ui/UIElement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr const char* kWho = "MyCharacterController";
// Targeting: enemies within 15 units and more than 1 unit ahead along the track.
constexpr float kReach = 15.0f;
constexpr float kMinAhead = 1.0f;
// Multiplied by deltaTime to give the Slerp share of one call: at 60 frames a second that is 6 /
// 60, a tenth of the remaining turn.
constexpr float kTurnRate = 6.0f;
constexpr float kIdleLookAhead = 5.0f;
constexpr float kMarkerSeconds = 0.6f;
// Each egg carried adds 0.04 per axis to the character's size, up to 24 eggs.
constexpr float kGrowthPerEgg = 0.04f;
// Has to stay one below kCrownCount: Count hides the crown up to this number and shows it from the
// next one on, so a gap or an overlap would leave the crown in the wrong state.
constexpr int kLargestGrowth = 24;
constexpr int kCrownCount = 25;
constexpr int kClothOutfit = 6; // the outfit with cloth simulation, re-seated after a size change
// Floating count texts.
constexpr float kTextSpreadX = 0.2f;
constexpr float kTextLow = 1.2f, kTextHigh = 1.4f;
constexpr float kTextBehind = 1.2f;
constexpr float kTextTilt = 25.0f;
constexpr float kTextScale = 0.16f;
// The castle blast: the power bar's fill times 2000; 3 units of radius plus 0.2 per egg.
constexpr float kFullPower = 2000.0f;
constexpr float kBaseRadius = 3.0f;
constexpr float kRadiusPerEgg = 0.2f;
constexpr float kBlastLift = 3.0f;
constexpr float kCannonExtraRadius = 1.5f;

// A missing animator is warned about and reads as not attacking.
bool AttackOn(const fx::Obj& anim) {
    fx::Animator* a = game::AnimOf(anim, kWho, "anim");
    return a && a->GetBool("attack");
}

bool Marked(fx::GameObject& enemy) {
    auto* e = enemy.GetBehaviour<EnemyController>();
    return !e || e->getting; // an "Enemy" without its behaviour is never a target
}

// The physics body changes the castle blast makes on what it throws loose.
void Loosen(fx::GameObject& o, float destroyAfter, fx::Behaviour& by) {
    // A part that is missing is warned about and the other is still changed. With destroyAfter at
    // 0 the piece gets no timed removal here, so the caller has to arrange one.
    if (auto* rb = o.Get<fx::Rigidbody>())
        rb->setUseGravity(true);
    else
        game::WarnMissing(kWho, "Rigidbody on a castle piece");
    if (auto* c = o.Get<fx::Collider>())
        c->setTrigger(false);
    else
        game::WarnMissing(kWho, "Collider on a castle piece");
    if (destroyAfter > 0) by.Destroy(&o, destroyAfter);
}

} // namespace

// Picks the nearest enemy into tMin, then sets the attack flag and turns the character to match.
// tMin is not cleared when the scan finds nobody, so it may still hold the enemy of an earlier
// call; that is why reach, lead and mark are tested again before an attack starts.
void MyCharacterController::GetClosestEnemy() {
    fx::GameObject& self = go();
    const fx::Vec3 p = self.position();
    float best = std::numeric_limits<float>::infinity();
    scene().ForEachWithTag("Enemy", [&](fx::GameObject* e) {
        const float d = fx::Distance(e->position(), p);
        // Strictly nearer: of two at the same distance the one listed first stays.
        if (d < best && !Marked(*e) && d <= kReach && e->position().z - p.z > kMinAhead) {
            tMin = e->handle();
            best = d;
        }
    });
    // In these states the character's rotation is left alone, with a target or without one.
    const bool steady = denge || droppingDown || saveTheGirl;
    fx::GameObject* t = tMin.get();
    if (!t) {
        if (!steady) {
            // The aim point keeps the character's own x and lies 5 units further along z, so
            // without a target the character eases back to facing down the track.
            const fx::Vec3 ahead(p.x, 0, p.z + kIdleLookAhead);
            self.setRotation(
                fx::Slerp(self.rotation(), fx::LookRotation(ahead - p, fx::kUp), kTurnRate * deltaTime()));
        }
        game::SetAnimBool(anim, "attack", false, kWho, "anim");
    } else if (bombCount < 1) {
        game::SetAnimBool(anim, "attack", false, kWho, "anim");
        // With no eggs left the character does not turn towards the target either.
        return;
    } else if (!AttackOn(anim) && !force && fx::Distance(t->position(), p) <= kReach &&
               t->position().z - p.z > kMinAhead && !Marked(*t) && !powerUp_cannon && !droppingDown &&
               !denge) {
        // The turn shares this branch with the flag, so it happens only on calls that find the
        // attack off. Once the flag is on, later calls leave the rotation alone until Throw or an
        // empty stock clears it.
        game::SetAnimBool(anim, "attack", true, kWho, "anim");
        if (!steady)
            self.setRotation(fx::Slerp(self.rotation(), fx::LookRotation(t->position() - p, fx::kUp),
                                       kTurnRate * deltaTime()));
    }
    if (bombCount < 1) game::SetAnimBool(anim, "attack", false, kWho, "anim");
}

// Sends the eggs at the enemy GetClosestEnemy chose, spends one from the stock and switches the
// attack flag off, which lets the next call of GetClosestEnemy start another attack. The handle is
// resolved afresh, since the enemy may be gone by now; then nothing is thrown or spent.
void MyCharacterController::Throw() {
    fx::GameObject* t = tMin.get();
    if (!t || bombCount == 0) {
        game::SetAnimBool(anim, "attack", false, kWho, "anim");
        return;
    }
    if (fx::GameObject* held = egletSpawn.get()) {
        held->SetActive(false);
        // Shrunk to nothing as well as hidden, so that spawnBack can grow the next egg from zero.
        held->setLocalScale(fx::Vec3(0));
    }
    // Marks the enemy before the eggs fly, since Marked is what keeps the targeting from choosing
    // the same one twice.
    if (auto* e = t->GetBehaviour<EnemyController>()) e->MakeGetting(true);

    // Taken once, so all eggs and markers of this throw refer to the spot where the enemy stood at
    // the release.
    const fx::Vec3 tp = t->position();
    auto marker = [&](fx::Vec3 at) {
        if (!targetShow) {
            game::WarnMissing(kWho, "targetShow");
            return;
        }
        Destroy(Instantiate(targetShow.get(), at), kMarkerSeconds);
    };
    // The first offset moves the egg's start away from the hand, the second its landing point away
    // from the enemy. The egg receives both the fixed point and a handle to the enemy.
    auto egg = [&](fx::Vec3 offset, fx::Vec3 aimOffset) {
        fx::GameObject* hand = handSocket.get();
        if (!bomb || !hand) {
            game::WarnMissing(kWho, "bomb or handSocket");
            return;
        }
        fx::GameObject* b = Instantiate(bomb.get(), hand->position() + offset);
        if (auto* bc = b->GetBehaviour<BombController>()) {
            bc->target = tp + aimOffset;
            bc->targetGO = t->handle();
        } else {
            game::WarnMissing(kWho, "BombController on bomb");
        }
    };
    egg(fx::Vec3(0), fx::Vec3(0));
    // For an enemy at (2, 0, 30) the three eggs aim at (2, 0, 30), (3, 0, 33) and (1, 0, 33).
    // Without eggUpgrade there are two, at (2, 0, 30) and (2, 0, 33); eggUpgrade alone adds none.
    if (powerUp_twoBomb && eggUpgrade) {
        egg(fx::Vec3(0.1f, 0.1f, 0), fx::Vec3(1, 0, 3));
        marker(tp + fx::Vec3(1, 0, 3));
        egg(fx::Vec3(-0.1f, -0.1f, 0), fx::Vec3(-1, 0, 3));
        marker(tp + fx::Vec3(-1, 0, 3));
    } else if (powerUp_twoBomb) {
        egg(fx::Vec3(0.1f, 0.1f, 0), fx::Vec3(0, 0, 3));
        marker(tp + fx::Vec3(0, 0, 3));
    }
    // Started before the egg is spent, but it waits 0.2 s before it looks at the count, so it sees
    // the reduced one.
    StartCoroutine(spawnBack());
    // One egg is spent per throw, however many fly.
    Count(-1, false, false);
    marker(tp);
    game::SetAnimBool(anim, "attack", false, kWho, "anim");
}

// Puts the next egg into the hand after a throw. The stock is tested after the wait, so the hand
// stays empty when the last egg was thrown or the rest was lost meanwhile.
fx::Co MyCharacterController::spawnBack() {
    co_await fx::WaitSeconds(0.2);
    if (bombCount > 0 && !powerUp_cannon)
        if (fx::GameObject* held = egletSpawn.get()) {
            held->SetActive(true);
            fx::tween::Scale(held, fx::Vec3(kHeldEggScale), kHeldEggSeconds);
        }
}

// Applies a change of the egg stock and everything that follows from it: counter, floating text,
// sounds, crown, held egg, body size and, below zero, the end of the run. A positive count is a
// gain; zero or less takes the loss branch. The new size is worked out in the branches but applied
// only further down, where the limit on growth is checked. damage adds the hit effects, provided
// eggs are left.
void MyCharacterController::Count(int count, bool damage, bool ball) {
    (void)ball;       // the touched balls say so, but it changes nothing here
    if (jump) return; // the final flight freezes the count
    // The count starts at the stored startBombCount, which may be anything.
    bombCount = fx::SatAdd(bombCount, count);
    // The counter never reads below 0: the count itself may dip under it on the hit that ends
    // the run, but the player sees an empty stock, not "-1", before FAILED!.
    game::SetText(bombCountText, std::to_string(std::max(bombCount, 0)), kWho, "bombCountText");
    fx::GameObject& self = go();
    const fx::Vec3 s = self.localScale();
    fx::Vec3 grown = s;

    fx::GameObject* text = nullptr;
    auto spawnText = [&](const fx::Obj& templ, const char* field) -> fx::GameObject* {
        if (!templ) {
            game::WarnMissing(kWho, field);
            return nullptr;
        }
        const fx::Vec3 p = self.position();
        // Each text takes two draws from the scene's random source, first sideways and then
        // height; a missing template takes none.
        const float a = scene().random().Range(-kTextSpreadX, kTextSpreadX);
        const float b = scene().random().Range(kTextLow, kTextHigh);
        return Instantiate(templ.get(), fx::Vec3(p.x + a, p.y + b, p.z - kTextBehind),
                           fx::Euler(kTextTilt, 0, 0));
    };
    if (count >= 1) {
        game::PlaySound(bombCollectSound, kWho, "bombCollectSound");
        game::SetActive(crown, bombCount >= kCrownCount, kWho, "crown");
        VibratorManager::GeneralInGame::Collect(gs.get());
        if (bombCount == 1)
            if (fx::GameObject* held = egletSpawn.get()) {
                // While powerUp_cannon is on the egg is scaled but stays hidden, the same
                // condition that spawnBack respects.
                if (!powerUp_cannon) held->SetActive(true);
                fx::tween::Scale(held, fx::Vec3(kHeldEggScale), kHeldEggSeconds);
            }
        text = spawnText(plusText, "plusText");
        grown = s + fx::Vec3(kGrowthPerEgg);
        if (bombCount == kCrownCount) game::PlaySound(kingSound, kWho, "kingSound");
    } else {
        text = spawnText(minusText, "minusText");
        // The number is written to the template's first child. It carries its own sign, so a loss
        // of 3 shows "-3".
        if (text)
            if (fx::GameObject* label = text->child(0))
                if (auto* ui = label->Get<fx::UIElement>()) ui->SetText(std::to_string(count));
        // count is zero or negative here, so the sum shrinks the character: a loss of 3 takes 0.12
        // off each axis.
        grown = s + static_cast<float>(count) * fx::Vec3(kGrowthPerEgg);
    }
    if (text) {
        fx::tween::Scale(text, fx::Vec3(kTextScale), 0.2f, fx::Ease::OutCubic);
        // The coroutine gets a handle and not the pointer, because the text may be destroyed
        // before its waits are over.
        StartCoroutine(EaseFinishPlusText(text->handle()));
        if (auto* tc = text->GetBehaviour<TextController>()) tc->toFollow = self.handle();
    }

    // From 25 eggs on the character keeps the size it had with 24.
    if (bombCount <= kLargestGrowth) {
        if (gs && gs->equipIndexCloth == kClothOutfit)
            if (fx::Cloth* c = cloth ? cloth->Get<fx::Cloth>() : nullptr) {
                c->SetEnabled(false);
                c->SetEnabled(true);
            }
        self.setLocalScale(grown);
        // Covers the way down: a loss from 25 to 24 takes the crown off, while one from 30 to 26
        // never gets here and keeps it.
        game::SetActive(crown, false, kWho, "crown");
        if (bombCount == 0) game::SetActive(egletSpawn, false, kWho, "egletSpawn");
        // Zero eggs is still alive with an empty hand; only a hit that goes below zero ends the
        // run.
        if (bombCount < 0) {
            powerUp_cannon = false;
            fx::FxDeath(scene(), self); // before EndGameDie hides the hero: its pieces burst
            StartCoroutine(EndGameDie());
            game::PlaySound(gameEndSound, kWho, "gameEndSound");
            game::PlaySound(gameEndSound2, kWho, "gameEndSound2");
            if (destroyParticle)
                Instantiate(destroyParticle.get(), self.position());
            else
                game::WarnMissing(kWho, "destroyParticle");
            VibratorManager::GeneralInGame::GameOver(gs.get());
            // Leaves before the hit effects, which belong to a run that goes on.
            return;
        }
    }
    // A hit that leaves exactly 0 eggs plays neither these effects nor those of the death above.
    if (bombCount > 0 && damage) {
        game::PlaySound(hitSound, kWho, "hitSound");
        // During force only the particle is left out; the sound and the vibration stay.
        if (!force) {
            if (damagedParticle)
                Instantiate(damagedParticle.get(), self.position());
            else
                game::WarnMissing(kWho, "damagedParticle");
        }
        VibratorManager::GeneralInGame::LastSecondsVibration(gs.get());
    }
}

// Lets the text stand for 0.4 s, of which 0.2 s is its growth, then shrinks it for 0.1 s and
// destroys it. The handle is resolved again after each wait, so a text removed earlier is simply
// skipped.
fx::Co MyCharacterController::EaseFinishPlusText(fx::Obj text) {
    co_await fx::WaitSeconds(0.4);
    if (fx::GameObject* t = text.get()) fx::tween::Scale(t, fx::Vec3(0), 0.1f);
    co_await fx::WaitSeconds(0.1);
    if (fx::GameObject* t = text.get()) Destroy(t);
}

// Sets off the castle blast from the character's position. It reads the strength from the power
// bar and the radius from the eggs left, stops the cannons, throws loose what lies in reach by its
// tag, decides whether the castle falls, then freezes the character and hands over to
// timeScaleChange, which leads to EndGame.
void MyCharacterController::Bomb() {
    powerTap = false;
    fx::UIElement* bar = game::UiOf(powerFill, kWho, "powerFill");
    // Half a bar gives 1000. Without a bar the power is 0, and the blast still runs through to the
    // end of the game.
    power = (bar ? bar->image.fillAmount : 0.0f) * kFullPower;
    game::SetActive(powerGO, false, kWho, "powerGO");
    bombed = true;

    if (gs && gs->admobScript)
        gs->admobScript->RequestRewardedUpgrade();
    else
        game::WarnMissing(kWho, "admobScript");

    // Ten eggs reach 10 * 0.2 + 3 = 5 units.
    radius = static_cast<float>(bombCount) * kRadiusPerEgg + kBaseRadius;
    const fx::Vec3 c = go().position();

    // Applies to the big cannons of the whole scene, not just those the blast reaches.
    for (fx::GameObject* cannonObj : scene().FindGameObjectsWithTag("bigCannon"))
        if (auto* cc = cannonObj->GetBehaviour<CannonController>()) cc->canAttack = false;

    // Accepts a null body, so callers that have not checked theirs may pass it on.
    auto push = [&](fx::Rigidbody* rb, float r) {
        if (rb) rb->AddExplosionForce(power, c, r, kBlastLift);
    };
    // The picture's side (FxShatter, FxCoins): what the blast reaches comes apart on the ground it
    // stood on; the blast's strength follows the power bar. None of it touches the run.
    const float fxStrength = 2.0f + power / 250.0f;
    // `castle` is the castle's aim point, its first child.
    const fx::GameObject* castleObj = castle ? castle->parent() : nullptr;
    // Without a castle the ground is taken as 2 units below the character.
    const float ground = castleObj ? castleObj->position().y : c.y - 2.0f;
    fx::FxBlast(scene(), c, fxStrength);
    // Ids are kept because an enemy can turn up twice, by its own collider and as a child of a
    // "DestroyChild" object. Counting it twice would make the castle look cleared too early.
    std::vector<std::uint64_t> reached; // castle enemies the blast reaches, each once
    auto reach = [&](const fx::GameObject& e) {
        if (std::find(reached.begin(), reached.end(), e.id()) == reached.end()) reached.push_back(e.id());
    };
    for (fx::GameObject* o : fx::OverlapSphere(scene(), c, radius)) {
        fx::Rigidbody* rb = o->Get<fx::Rigidbody>();
        // A block or flag without a body matches none of the branches and is passed over silently,
        // while an enemy or a cannon without one is warned about.
        if (rb && (o->CompareTag("castleBlocks") || o->CompareTag("castleFlag"))) {
            push(rb, radius);
            if (o->CompareTag("castleBlocks")) fx::FxShatter(scene(), *o, c, fxStrength, ground);
        } else if (o->CompareTag("castleEnemy")) {
            if (!rb) {
                game::WarnMissing(kWho, "Rigidbody on a \"castleEnemy\"");
                continue;
            }
            push(rb, radius);
            reach(*o);
            StartCoroutine(SplashDelay(o->handle()));
        } else if (o->CompareTag("bigCannon")) {
            if (!rb) {
                game::WarnMissing(kWho, "Rigidbody on a \"bigCannon\"");
                continue;
            }
            if (auto* col = o->Get<fx::Collider>()) col->setTrigger(false);
            // Cannons are pushed with a radius 1.5 units larger, so one near the edge of the
            // sphere still gets a real shove.
            push(rb, radius + kCannonExtraRadius);
            rb->setUseGravity(true);
            Destroy(o, 4.0f);
        } else if (o->CompareTag("DestroyChild")) {
            // Copy the list: nothing is removed before the end of the frame, but stay safe.
            const fx::ObjectList kids = o->children();
            for (fx::GameObject* k : kids) {
                if (k->CompareTag("castleBlocks")) {
                    // Pieces under a "DestroyChild" parent are let fall by gravity and made solid,
                    // not pushed; of these children only a "bigCannon" gets the explosion force.
                    Loosen(*k, 4.0f, *this);
                    fx::FxShatter(scene(), *k, c, fxStrength, ground);
                } else if (k->CompareTag("castleEnemy")) {
                    reach(*k);
                    // The physics parts of such an enemy sit two levels down. If they are missing
                    // the enemy is still counted as reached and still removed by SplashDelay.
                    fx::GameObject* holder = k->child(0);
                    fx::GameObject* body = holder ? holder->child(0) : nullptr;
                    // No removal time is given, because SplashDelay below destroys the whole
                    // enemy, body included.
                    if (body)
                        Loosen(*body, 0, *this);
                    else
                        game::WarnMissing(kWho, "castle enemy body (child 0 of child 0)");
                    StartCoroutine(SplashDelay(k->handle()));
                } else if (k->CompareTag("castleFlag")) {
                    Loosen(*k, 1.5f, *this);
                } else if (k->CompareTag("castleDiamond")) {
                    Loosen(*k, 5.0f, *this);
                    fx::FxCoins(scene(), k->position(), c, ground);
                    if (gs) {
                        // Each diamond is paid as it comes loose, and the addition saturates so
                        // that a huge balance cannot wrap round.
                        gs->myCoin = fx::SatAdd(gs->myCoin, game::economy::kDiamondCoins);
                        game::SetText(gs->myCoinText, std::to_string(gs->myCoin), kWho, "myCoinText");
                    }
                } else if (k->CompareTag("bigCannon")) {
                    if (auto* col = k->Get<fx::Collider>()) col->setTrigger(false);
                    push(k->Get<fx::Rigidbody>(), radius + kCannonExtraRadius);
                    Loosen(*k, 4.0f, *this);
                }
            }
        }
    }

    // The bonus castle is won by the blast itself, whatever it reached.
    if (gs && gs->castleLevel == GameSetup::kBonusCastle) gameWon = true;
    // A blast that reaches every castle enemy left clears the castle: its keep falls with the
    // towers (in the picture only; the kills are counted as they are removed, as before).
    if (castleObj && gs &&
        (gs->castleLevel == GameSetup::kBonusCastle ||
         (gs->castleEnemyCount > 0 &&
          static_cast<int>(reached.size()) + castlePlayerEnemyKill >= gs->castleEnemyCount)))
        for (const fx::GameObject* k : castleObj->children())
            if (k->activeInHierarchy() &&
                (k->name() == "keep" || k->name() == "roof" || k->name() == "tower"))
                fx::FxShatter(scene(), *k, c, fxStrength, ground);

    for (const fx::Obj* e : {&eglet1, &eglet2})
        if (fx::GameObject* g = e->get()) {
            g->setLocalScale(fx::Vec3(0));
            g->SetActive(false);
        }
    game::SetActive(egletSpawn, false, kWho, "egletSpawn");
    // Both velocities are cleared and the body made kinematic, so that neither its flight nor the
    // forces of the blast move the character any further.
    if (auto* rb = go().Get<fx::Rigidbody>()) {
        rb->setVelocity(fx::Vec3(0));
        rb->setAngularVelocity(fx::Vec3(0));
        rb->setKinematic(true);
    }
    VibratorManager::GeneralInGame::GameOver(gs.get());
    if (gs && gs->tapTap) fx::tween::Kill(gs->tapTap.get());
    StartCoroutine(timeScaleChange());
}

// The parameter is the enemy object, not its body. The wait leaves 1.5 s to see it fly, and the
// handle is checked afterwards in case it has gone already.
fx::Co MyCharacterController::SplashDelay(fx::Obj rb) {
    co_await fx::WaitSeconds(1.5);
    if (fx::GameObject* o = rb.get()) Destroy(o);
}

// Brings the time scale back to 1 just after the blast, plays the sounds, with a different one for
// the bonus castle, and starts EndGame. Bomb starts it last, when the win flag and the coins are
// already set.
fx::Co MyCharacterController::timeScaleChange() {
    co_await fx::WaitSeconds(0.01);
    scene().timeScale = 1.0f;
    if (gs && gs->castleLevel == GameSetup::kBonusCastle)
        game::PlaySound(explosionPrize, kWho, "explosionPrize");
    else
        game::PlaySound(bombSound, kWho, "bombSound");
    game::PlaySound(crack, kWho, "crack");
    StartCoroutine(EndGame());
}
