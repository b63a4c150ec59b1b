// Stand-in of the advertising controller: nothing is ever loaded, so every show either does
// nothing or pops up the not-ready notice; every call is counted for the dump.
#include "game/services/AdMobScript.h"

#include "game/SceneRefs.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

void AdMobScript::Note(const char* call) {
    ++scene().counters().ads[call];
    fx::Log(std::string("ads: ") + call);
}

void AdMobScript::DisableBanner() {
    Note("DisableBanner");
}
void AdMobScript::ShowInterstitial() {
    Note("ShowInterstitial");
}
void AdMobScript::RequestInterstitial() {
    Note("RequestInterstitial");
}
void AdMobScript::RequestRewardedUpgrade() {
    Note("RequestRewardedUpgrade");
}
void AdMobScript::RequestRewardedSkip() {
    Note("RequestRewardedSkip");
}
void AdMobScript::RequestRewardedQuadra() {
    Note("RequestRewardedQuadra");
}
void AdMobScript::RequestRewardedCloth() {
    Note("RequestRewardedCloth");
}
void AdMobScript::ShowUpgrade() {
    Note("ShowUpgrade");
}
bool AdMobScript::UpgradeLoaded() const {
    return false;
}

void AdMobScript::ShowSkip() {
    Note("ShowSkip");
    ShowNotReady(fx::Ease::InBounce);
}

void AdMobScript::ShowQuadra() {
    Note("ShowQuadra");
    ShowNotReady(fx::Ease::InBounce);
}

void AdMobScript::ShowCloth() {
    Note("ShowCloth");
    ShowNotReady(fx::Ease::OutCubic);
}

void AdMobScript::ShowNotReady(fx::Ease ease) {
    GameSetup* g = gs.get();
    fx::GameObject* notice = g ? g->adNotReady.get() : nullptr;
    if (!notice) {
        if (g)
            game::WarnMissing("GameSetup", "adNotReady");
        else
            game::WarnMissing("AdMobScript", "gs");
        return;
    }
    // A second press while the notice is up starts it again from nothing.
    fx::tween::Kill(notice);
    notice->setLocalScale(fx::Vec3(0));
    fx::tween::Scale(notice, fx::Vec3(1), 0.3f, ease, [this] { ScaleBack(); });
}

void AdMobScript::ScaleBack() {
    StartCoroutine(ScaleBackCor());
}

fx::Co AdMobScript::ScaleBackCor() {
    co_await fx::WaitSeconds(0.4);
    GameSetup* g = gs.get();
    if (fx::GameObject* notice = g ? g->adNotReady.get() : nullptr) notice->setLocalScale(fx::Vec3(0));
}
