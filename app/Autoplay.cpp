#include "app/Autoplay.h"

#include "game/character/MyCharacterController.h"
#include "game/combat/CannonBall.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Saturate.h"
#include "platform/core/Scene.h"
#include "platform/host/Host.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/LocalAds.h"
#include "platform/ui/UIElement.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Steering: the game moves the character 0.015 units per pixel of finger movement, and rotates it
// on a beam by -0.17 degrees per pixel.
constexpr float kUnitsPerPixel = 0.015f;
constexpr float kBeamDegreesPerPixel = 0.17f;
constexpr float kMaxPixelsPerFrame = 14.0f;
constexpr float kMaxBeamPixelsPerFrame = 40.0f;
// The finger first moves this far out and back to open the game's 50-pixel dead zone.
constexpr float kEscapePixels = 60.0f;
// Beyond this distance from the screen's centre the finger is lifted and put down again.
constexpr float kPointerRoam = 200.0f;
// How far ahead the bot looks, and how often it picks a lane (frames).
constexpr float kLookAhead = 14.0f;
constexpr int kLaneEveryFrames = 6;
constexpr float kCharacterHalfWidth = 0.45f;
constexpr float kMargin = 0.25f;
constexpr std::array<float, 9> kLanes{-2.2f, -1.65f, -1.1f, -0.55f, 0.0f, 0.55f, 1.1f, 1.65f, 2.2f};
constexpr const char* kHazardTags[] = {"die", "fallDie", "fallDieRight", "wall", "obstacle"};
constexpr const char* kPickupTags[] = {"Bomb", "powerupTwo", "cannon", "Diamond"};
// The castle run-up: cannon balls roll down the track at the runner, which runs at 14 units per
// second; the bot watches them from further away and heads for the middle for the blast.
constexpr float kRunUpSpeed = 14.0f;
constexpr float kBallLookAhead = 30.0f;
constexpr float kBallRadius = 0.4f;
constexpr float kCentrePull = 0.4f;
// The shop sells eggs at the start up to 15.
constexpr int kMostStartEggs = 14;

bool Shown(const fx::Obj& o) {
    return o && o->activeInHierarchy();
}

/// Half the sideways width of an object's collider in world units (its scale when it has none).
float HalfWidth(const fx::GameObject& o) {
    const fx::Vec3 s = o.lossyScale();
    if (const auto* c = o.Get<fx::Collider>()) {
        if (c->shape == fx::ColliderShape::Sphere)
            return c->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        return 0.5f * std::fabs(c->size.x * s.x);
    }
    return 0.5f * std::fabs(s.x);
}

/// The character's roll in degrees, positive when the z of its rotation quaternion is.
float RollDegrees(const fx::GameObject& o) {
    const float q = std::clamp(o.rotation().z, -1.0f, 1.0f);
    return 2.0f * std::asin(q) * 57.29578f;
}

} // namespace

Autoplay::Autoplay(fx::Host& host) : host_(host), scene_(host.scene()) {}

void Autoplay::Find() {
    if (!gs_)
        if (fx::GameObject* g = scene_.Find("GameSetup")) gs_ = g->GetBehaviour<GameSetup>();
    if (!ch_)
        if (fx::GameObject* c = scene_.Find("Character")) ch_ = c->GetBehaviour<MyCharacterController>();
}

void Autoplay::Tap(float x, float y, std::uint64_t frame) {
    scene_.input().PointerDown(fx::Vec2(x, y));
    tapPending_ = true;
    tapX_ = x;
    tapY_ = y;
    releaseFrame_ = frame + 1;
}

bool Autoplay::PressElement(const char* name, std::uint64_t frame) {
    fx::GameObject* o = scene_.Find(name);
    if (!o || !o->Get<fx::UIElement>()) return false;
    const fx::Vec4 r = fx::ScreenRect(scene_, *o);
    Tap(r.x + r.z / 2, r.y + r.w / 2, frame);
    return true;
}

void Autoplay::TapOffUi(std::uint64_t frame) {
    const fx::Vec2 size = scene_.screenSize;
    const std::array<fx::Vec2, 5> spots{fx::Vec2(0.5f, 0.62f), fx::Vec2(0.5f, 0.45f), fx::Vec2(0.5f, 0.3f),
                                        fx::Vec2(0.25f, 0.55f), fx::Vec2(0.75f, 0.55f)};
    for (fx::Vec2 s : spots) {
        const fx::Vec2 p(s.x * size.x, s.y * size.y);
        if (fx::RaycastAll(scene_, p).empty()) {
            Tap(p.x, p.y, frame);
            return;
        }
    }
}

void Autoplay::Release() {
    if (hold_ == Hold::None) return;
    scene_.input().PointerUp(fx::Vec2(pointerX_, pointerY_));
    hold_ = Hold::None;
}

void Autoplay::BeginSteering() {
    pointerX_ = scene_.screenSize.x * 0.5f;
    pointerY_ = scene_.screenSize.y * 0.62f;
    scene_.input().PointerDown(fx::Vec2(pointerX_, pointerY_));
    hold_ = Hold::Steering;
    escapeStep_ = 0;
}

void Autoplay::BeforeFrame(std::uint64_t frame) {
    fx::Input& in = scene_.input();
    // The second half of a tap: the pointer lifts and nothing else happens this frame.
    if (tapPending_) {
        if (frame < releaseFrame_) return;
        in.PointerUp(fx::Vec2(tapX_, tapY_));
        tapPending_ = false;
        return;
    }
    // An advert on screen is closed at once; rewarded ones too (no reward), so that runs with and
    // without adverts play the same game.
    if (host_.ads().showing()) {
        host_.ads().Resolve(fx::AdOutcome::Close);
        return;
    }
    Find();
    if (!gs_ || !ch_) return;

    // The wardrobe's item reward after a won castle: acknowledge the progress, or skip the item
    // (claiming it needs a rewarded advert, and the bot closes adverts without their reward).
    if (Shown(gs_->clothRewardObj)) {
        if (hold_ != Hold::None) {
            Release();
            return;
        }
        if (pressedOnScreen_ && frame < pressFrame_ + 120) return;
        if (Shown(gs_->okCloth))
            pressedOnScreen_ = PressElement("okCloth", frame);
        else if (Shown(gs_->skipCloth))
            pressedOnScreen_ = PressElement("skipCloth", frame);
        pressFrame_ = frame;
        return;
    }

    // End screens: count each once, then claim the plain reward or retry.
    const bool fail = Shown(gs_->failScreen);
    const bool finish = Shown(gs_->gameFinishObj);
    const bool up = fail || finish;
    if (up && !screenUp_) {
        ++played_;
        const auto* result = gs_->resultText ? gs_->resultText->Get<fx::UIElement>() : nullptr;
        const bool won = finish && !fail && result && result->text.text == "AWESOME!";
        if (won) ++won_;
        pressedOnScreen_ = false;
        run_.won = won;
        run_.died = fail;
        run_.killed = ch_->castlePlayerEnemyKill;
        run_.screenFrame = frame;
        runs_.push_back(run_);
        running_ = false;
    }
    screenUp_ = up;
    if (up) {
        if (hold_ != Hold::None) {
            Release();
            return;
        }
        // A press that did not take is tried again after two seconds.
        if (pressedOnScreen_ && frame < pressFrame_ + 120) return;
        if (fail && gs_->failScreen->localScale().x >= 0.999f) {
            pressedOnScreen_ = PressElement("retryButton", frame);
        } else if (finish && Shown(gs_->claimNonVideoObj) &&
                   gs_->claimNonVideoObj->localScale().x >= 0.999f) {
            pressedOnScreen_ = PressElement("claimNonVideoObj", frame);
        }
        pressFrame_ = frame;
        return;
    }

    // The start screen: a tap off the interface once the first second is over.
    if (gs_->canStart) {
        if (hold_ != Hold::None) {
            Release();
            return;
        }
        if (gs_->inputBlock || frame < 60) return;
        // Coins go on more eggs at the start while they last: the castles want eggs.
        // The shop's price, saturated as the shop saturates it: a stored count near the top of int
        // must not wrap round.
        const int eggPrice = fx::SatInt(std::int64_t{ch_->startBombCount} * 2000 - 4000);
        if (ch_->startBombCount <= kMostStartEggs && gs_->myCoin > eggPrice &&
            PressElement("startBombCountButton", frame))
            return;
        TapOffUi(frame);
        return;
    }
    Watch(frame);
    if (!gs_->gameStarted || gs_->gameDied || ch_->saveTheGirl) {
        Release();
        return;
    }
    if (ch_->powerTap) {
        TapPowerBar(frame);
        return;
    }
    if (ch_->jump || ch_->droppingDown) {
        Release();
        return;
    }
    Steer(frame);
}

void Autoplay::Watch(std::uint64_t frame) {
    if (gs_->gameStarted && !running_) {
        running_ = true;
        blasted_ = false;
        runUpEggs_ = -1;
        run_ = CastleRun{};
        run_.level = gs_->level;
        run_.baseLevel = gs_->baseLevel;
        run_.castleLevel = gs_->castleLevel;
        run_.parts = gs_->castleEnemyCount;
        run_.startEggs = ch_->startBombCount;
        run_.startFrame = frame;
    }
    if (!running_) return;
    if (ch_->force && !ch_->jump && runUpEggs_ < 0) {
        runUpEggs_ = ch_->bombCount;
        run_.runUpFrame = frame;
    }
    if (ch_->jump && runUpEggs_ >= 0 && run_.eggsLostInRunUp == 0)
        run_.eggsLostInRunUp = std::max(0, runUpEggs_ - ch_->bombCount);
    if (ch_->bombed && !blasted_) {
        blasted_ = true;
        run_.eggsAtBlast = ch_->bombCount;
        run_.blastX = ch_->go().position().x;
        run_.blastFrame = frame;
        run_.power = ch_->power;
    }
}

void Autoplay::TapPowerBar(std::uint64_t frame) {
    if (hold_ != Hold::None) {
        Release();
        return;
    }
    // Every other frame: down now, up in the next.
    fx::GameObject* bar = ch_->powerGO.get();
    if (bar && bar->Get<fx::UIElement>()) {
        const fx::Vec4 r = fx::ScreenRect(scene_, *bar);
        Tap(r.x + r.z / 2, r.y + r.w / 2, frame);
    } else {
        Tap(scene_.screenSize.x * 0.5f, scene_.screenSize.y * 0.62f, frame);
    }
}

void Autoplay::Steer(std::uint64_t frame) {
    fx::Input& in = scene_.input();
    if (hold_ != Hold::Steering) {
        BeginSteering();
        return;
    }
    // Out and back: the game's dead zone opens and the character ends where it was.
    if (escapeStep_ < 2) {
        pointerX_ += escapeStep_ == 0 ? kEscapePixels : -kEscapePixels;
        in.PointerMove(fx::Vec2(pointerX_, pointerY_));
        ++escapeStep_;
        return;
    }
    if (std::fabs(pointerX_ - scene_.screenSize.x * 0.5f) > kPointerRoam) {
        Release();
        return;
    }
    float dx = 0;
    if (ch_->denge) {
        // On the beam the finger rolls the character: undo the lean of the last frame.
        dx = std::clamp(RollDegrees(ch_->go()) / kBeamDegreesPerPixel, -kMaxBeamPixelsPerFrame,
                        kMaxBeamPixelsPerFrame);
    } else {
        if (frame >= nextLaneFrame_ || ch_->force) {
            targetX_ = ChooseLane();
            nextLaneFrame_ = frame + kLaneEveryFrames;
        }
        dx = std::clamp((targetX_ - ch_->go().position().x) / kUnitsPerPixel, -kMaxPixelsPerFrame,
                        kMaxPixelsPerFrame);
    }
    if (dx == 0) return;
    pointerX_ += dx;
    in.PointerMove(fx::Vec2(pointerX_, pointerY_));
}

float Autoplay::ChooseLane() const {
    const fx::Vec3 p = ch_->go().position();
    std::array<float, kLanes.size()> score{};
    for (std::size_t i = 0; i < kLanes.size(); ++i)
        score[i] = -0.05f * std::fabs(kLanes[i] - p.x); // stay put when nothing matters
    for (const char* tag : kHazardTags)
        for (fx::GameObject* o : scene_.FindGameObjectsWithTag(tag)) {
            const fx::Vec3 h = o->position();
            const float dz = h.z - p.z;
            if (dz < -1.0f || dz > kLookAhead) continue;
            const float reach = HalfWidth(*o) + kCharacterHalfWidth + kMargin;
            const float urgency = 1.0f + (kLookAhead - std::max(dz, 0.0f)) / kLookAhead;
            for (std::size_t i = 0; i < kLanes.size(); ++i)
                if (std::fabs(kLanes[i] - h.x) < reach) score[i] -= 10.0f * urgency;
        }
    for (const char* tag : kPickupTags)
        for (fx::GameObject* o : scene_.FindGameObjectsWithTag(tag)) {
            const fx::Vec3 e = o->position();
            const float dz = e.z - p.z;
            if (dz < 0.5f || dz > kLookAhead) continue;
            const float near = 1.0f - dz / kLookAhead;
            for (std::size_t i = 0; i < kLanes.size(); ++i)
                score[i] += 2.0f * near * std::max(0.0f, 1.0f - std::fabs(kLanes[i] - e.x));
        }
    if (ch_->force) {
        // In the run-up: out of the way of each ball where it will cross the runner's line, then
        // back to the middle, where the blast reaches the most of the castle.
        for (std::size_t i = 0; i < kLanes.size(); ++i)
            score[i] -= kCentrePull * std::fabs(kLanes[i]);
        for (CannonBall* b : scene_.FindObjectsOfType<CannonBall>()) {
            const fx::GameObject& o = b->go();
            const fx::Vec3 at = o.position();
            const float dz = at.z - p.z;
            if (dz < -1.0f || dz > kBallLookAhead) continue;
            const auto* rb = o.Get<fx::Rigidbody>();
            const fx::Vec3 v = rb ? rb->velocity() : fx::Vec3(0);
            const float closing = std::max(kRunUpSpeed - v.z, 1.0f);
            const float x = at.x + v.x * std::max(dz, 0.0f) / closing;
            const float reach = kBallRadius + kCharacterHalfWidth + kMargin;
            const float urgency = 1.0f + (kBallLookAhead - std::max(dz, 0.0f)) / kBallLookAhead;
            for (std::size_t i = 0; i < kLanes.size(); ++i)
                if (std::fabs(kLanes[i] - x) < reach) score[i] -= 10.0f * urgency;
        }
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < kLanes.size(); ++i)
        if (score[i] > score[best]) best = i;
    return kLanes[best];
}
