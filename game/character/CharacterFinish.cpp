// The character's level finishes: after the castle blast (the bonus result, the girl saved or not),
// death by running out of eggs and a fall off the track. Each ends the level once through the game
// controller's EndGame(false).
#include "game/SceneRefs.h"
#include "game/character/CameraFollow.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "game/services/IARManager.h"
#include "game/services/VibratorManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

#include <functional>
#include <utility>

namespace {

constexpr const char* kWho = "MyCharacterController";
// After the blast the character waits out of sight, high above the scene.
const fx::Vec3 kOutOfSight{15, 40, 0};
constexpr double kAfterBlastSeconds = 3.0;
// The girl finish: the character appears beside the castle and walks to the cage.
constexpr float kFailStartX = 12.5f, kFailStartY = 10.0f;
constexpr float kWinStartX = 12.5f, kWinStartY = 3.0f;
constexpr float kBesideCage = 2.0f;
constexpr float kCageLoweredY = 3.0f;
constexpr float kCageLowerSeconds = 1.2f;
constexpr float kWalkToHangingCageSeconds = 1.0f;
constexpr float kWalkToLoweredCageSeconds = 2.0f;
constexpr float kTurnToCameraSeconds = 1.0f;
constexpr float kCameraAimShiftWon = 0.8f;
constexpr float kRescueBurstSeconds = 3.0f;
// Castle numbers after whose rescue the review prompt is asked for.
constexpr int kReviewCastles[] = {2, 5, 7, 10};

/// The interstitial at a level's end, unless ads are removed.
void FinishInterstitial(GameSetup& g) {
    if (g.adsRemoved) return;
    if (AdMobScript* ads = g.admobScript.get())
        ads->ShowInterstitial();
    else
        game::WarnMissing(kWho, "GameSetup.admobScript");
}

/// The interstitial after a girl finish: never on castle 1 either.
void GirlFinishInterstitial(GameSetup& g) {
    if (g.baseLevel != 1) FinishInterstitial(g);
}

/// The run is over for the character's controller, the game controller and the animator alike.
void StopRun(MyCharacterController& ch, GameSetup& g) {
    ch.started = false;
    g.gameStarted = false;
    game::SetAnimBool(ch.anim, "started", false, kWho, "anim");
}

/// How a girl finish brings the character to the cage.
struct CageWalk {
    fx::Vec3 start; // where it appears
    bool shown;     // seen (the win) or hidden (the fail)
    bool lowered;   // the cage is coming down: walk along the character's own height
    float seconds;  // the walk up beside the cage
};

/// The steps both girl finishes share: the character appears at the walk's start, upright, shown
/// or hidden, its body free and out of its jump; then it walks up beside the cage, to the hanging
/// cage's height or along its own towards the lowered one, and `arrived` runs (at once when there
/// is no cage).
void ApproachCage(MyCharacterController& ch, fx::Rigidbody* rb, fx::GameObject* cage, const CageWalk& walk,
                  std::function<void()> arrived) {
    fx::GameObject& self = ch.go();
    self.setPosition(walk.start);
    self.setRotation(fx::Identity());
    game::SetActive(ch.mesh, walk.shown, kWho, "mesh");
    game::SetActive(ch.rig, walk.shown, kWho, "rig");
    if (rb) rb->setKinematic(false);
    game::SetAnimBool(ch.anim, "jump", false, kWho, "anim");
    if (!cage) {
        arrived();
        return;
    }
    const fx::Vec3 c = cage->position();
    fx::Vec3 to;
    if (walk.lowered) {
        self.LookAt(fx::Vec3(c.x, kCageLoweredY, c.z));
        to = fx::Vec3(c.x + kBesideCage, self.position().y, c.z);
    } else {
        self.LookAt(c);
        to = fx::Vec3(c.x + kBesideCage, c.y, c.z);
    }
    fx::tween::Move(&self, to, walk.seconds, fx::Ease::Linear, std::move(arrived));
}

/// The start of a death or fall finish: the game controller, or nullptr when there is none or the
/// run has ended already; the music stops.
GameSetup* BeginDeath(MyCharacterController& ch) {
    GameSetup* g = ch.gs.get();
    if (!g) {
        game::WarnMissing(kWho, "gs");
        return nullptr;
    }
    if (g->gameDied) return nullptr;
    game::SetActive(ch.mainMusicLoop, false, kWho, "mainMusicLoop");
    return g;
}

bool AsksForReview(int baseLevel) {
    for (int c : kReviewCastles)
        if (c == baseLevel) return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// After the castle blast.

fx::Co MyCharacterController::EndGame() {
    // 1. Out of sight above the scene (the camera stops following above height 38).
    go().setPosition(fx::Vec3(kOutOfSight.x, kOutOfSight.y, go().position().z));
    co_await fx::WaitSeconds(kAfterBlastSeconds);

    // 2. The blast is over.
    exploded = true;
    bombed = false;
    GameSetup* g = gs.get();
    if (!g) {
        game::WarnMissing(kWho, "gs");
        co_return;
    }

    // 3. The bonus castle goes straight to the result.
    if (g->castleLevel == GameSetup::kBonusCastle) {
        FinishInterstitial(*g);
        co_await fx::WaitSeconds(0.1);
        if (gs) gs->EndGame(false);
        co_return;
    }

    CameraFollow* cam = cameraFollow.get();
    if (!cam) game::WarnMissing(kWho, "cameraFollow");
    auto* rb = go().Get<fx::Rigidbody>();
    if (!rb) game::WarnMissing(kWho, "Rigidbody");
    fx::GameObject* cage = cagePos.get();
    if (!cage) game::WarnMissing(kWho, "cagePos");
    const float z = go().position().z;

    if (!gameWon) {
        // 4. Castle enemies left: the hidden character goes to the hanging cage, the girl despairs.
        if (cam) cam->camerOffsetGirl = 0;
        saveTheGirl = true;
        StopRun(*this, *g);
        const CageWalk walk{.start = fx::Vec3(kFailStartX, kFailStartY, z),
                            .shown = false,
                            .lowered = false,
                            .seconds = kWalkToHangingCageSeconds};
        ApproachCage(*this, rb, cage, walk, [this] { SetOnFailSaveTheGirl(); });
        co_return;
    }

    // 5. Castle won: the cage comes down and the character walks up to it.
    if (cam) cam->camerOffsetGirl = kCameraAimShiftWon;
    game::PlaySound(g->cageDownSound, kWho, "GameSetup.cageDownSound");
    if (cage) fx::tween::MoveAxis(cage, 1, kCageLoweredY, kCageLowerSeconds);
    saveTheGirl = true;
    const CageWalk walk{.start = fx::Vec3(kWinStartX, kWinStartY, z),
                        .shown = true,
                        .lowered = true,
                        .seconds = kWalkToLoweredCageSeconds};
    ApproachCage(*this, rb, cage, walk, [this] { SetOnFinishSaveTheGirl(); });
}

void MyCharacterController::SetOnFinishSaveTheGirl() {
    GameSetup* g = gs.get();
    if (!g) {
        game::WarnMissing(kWho, "gs");
        return;
    }
    // 1. The run is over for the controller too.
    StopRun(*this, *g);

    // 2. The rescue effect at the cage.
    game::PlaySound(g->saveTheGirlSound, kWho, "GameSetup.saveTheGirlSound");
    if (fx::GameObject* cage = cagePos.get()) {
        // Like every explosion, the rescue burst goes after 3 s.
        if (g->girlSaveExplosion)
            Destroy(Instantiate(g->girlSaveExplosion.get(), cage->position() + fx::Vec3(0, 1, 0)),
                    kRescueBurstSeconds);
        else
            game::WarnMissing(kWho, "GameSetup.girlSaveExplosion");
    }

    // 3. The cage opens and the girl dances.
    if (fx::GameObject* girl = scene().FindWithTag("Princess")) {
        if (fx::GameObject* holder = girl->parent())
            if (fx::GameObject* bars = holder->child(1)) Destroy(bars);
        if (auto* a = girl->Get<fx::Animator>())
            a->SetBool("dance", true);
        else
            game::WarnMissing(kWho, "Animator on the \"Princess\"");
    }

    // 4. So does the character.
    game::SetAnimBool(anim, "dance", true, kWho, "anim");

    // 5. Turned towards the camera: a tween over 1 s, and a first step at once.
    fx::GameObject& self = go();
    if (CameraFollow* cam = cameraFollow.get()) {
        const fx::Quat r = fx::LookRotation(cam->go().position() - self.position());
        fx::tween::Rotate(&self, fx::EulerAngles(r), kTurnToCameraSeconds);
        self.setRotation(fx::Slerp(self.rotation(), r, 2 * deltaTime()));
    } else {
        game::WarnMissing(kWho, "cameraFollow");
    }

    // 6. The result follows.
    StartCoroutine(GirlSaveFinish());
}

fx::Co MyCharacterController::GirlSaveFinish() {
    co_await fx::WaitSeconds(3.0);
    if (!gs) co_return;
    GirlFinishInterstitial(*gs);
    co_await fx::WaitSeconds(0.1);
    if (!gs) co_return;
    if (AsksForReview(gs->baseLevel)) {
        co_await fx::WaitSeconds(0.15);
        if (!gs) co_return;
        if (IARManager* iar = gs->_IARManager.get())
            iar->ShowRateUs();
        else
            game::WarnMissing(kWho, "GameSetup._IARManager");
        co_await fx::WaitSeconds(0.3);
        if (!gs) co_return;
    }
    gs->EndGame(false);
}

void MyCharacterController::SetOnFailSaveTheGirl() {
    if (fx::GameObject* girl = scene().FindWithTag("Princess")) {
        if (auto* a = girl->Get<fx::Animator>())
            a->SetBool("fail", true);
        else
            game::WarnMissing(kWho, "Animator on the \"Princess\"");
    }
    if (gs) game::PlaySound(gs->saveTheGirlFailSound, kWho, "GameSetup.saveTheGirlFailSound");
    StartCoroutine(GirlSaveFinishFail());
}

fx::Co MyCharacterController::GirlSaveFinishFail() {
    co_await fx::WaitSeconds(1.4);
    if (!gs) co_return;
    GirlFinishInterstitial(*gs);
    co_await fx::WaitSeconds(0.1);
    if (gs) gs->EndGame(false);
}

// ---------------------------------------------------------------------------------------------
// Death and falls.

namespace {

/// The character vanishes and its body stops where it is.
void Vanish(MyCharacterController& ch) {
    game::SetActive(ch.mesh, false, kWho, "mesh");
    game::SetActive(ch.rig, false, kWho, "rig");
    for (const fx::Obj* e : {&ch.eglet1, &ch.eglet2})
        if (fx::GameObject* egg = e->get()) {
            egg->setLocalScale(fx::Vec3(0));
            egg->SetActive(false);
        }
    game::SetActive(ch.egletSpawn, false, kWho, "egletSpawn");
    if (auto* rb = ch.go().Get<fx::Rigidbody>()) {
        rb->setVelocity(fx::Vec3(0));
        rb->setAngularVelocity(fx::Vec3(0));
        rb->setKinematic(true);
    } else {
        game::WarnMissing(kWho, "Rigidbody");
    }
}

} // namespace

fx::Co MyCharacterController::EndGameDie() {
    // The death sounds, effect and haptic come from Count before this starts.
    GameSetup* g = BeginDeath(*this);
    if (!g) co_return;
    g->gameDied = true;
    Vanish(*this);
    co_await fx::WaitSeconds(1.0);
    if (gs) gs->EndGame(false);
}

fx::Co MyCharacterController::EndGameDrop() {
    if (!BeginDeath(*this)) co_return;
    // The character keeps falling meanwhile (the late update pushes it down and off the side).
    co_await fx::WaitSeconds(2.0);
    if (!gs) co_return;
    // A death during the fall (the egg count went below zero) has ended the run already, and the
    // player may have retried since (the level start clears droppingDown): a second EndGame would
    // bring the fail screen back over the new level.
    if (gs->gameDied || !droppingDown) co_return;
    Vanish(*this);
    game::PlaySound(gameEndSound2, kWho, "gameEndSound2");
    gs->gameDied = true;
    VibratorManager::GeneralInGame::GameOver(gs.get());
    gs->EndGame(false);
}
