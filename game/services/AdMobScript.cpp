// The advertising controller on the platform's ad network. Every network event reaches the game on
// the main thread at the start of a frame; rewards are paid 0.1 s of scaled time after theirs.
#include "game/services/AdMobScript.h"
#include "game/services/CrossMarketingController.h"

#include "game/SceneRefs.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/ClothController.h"
#include "game/flow/GameSetup.h"
#include "game/flow/UpgradeCard.h"
#include "game/services/VibratorManager.h"
#include "platform/core/Log.h"
#include "platform/core/Saturate.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"
#include "platform/services/Analytics.h"
#include "platform/services/Platform.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/SocialNetwork.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"

namespace {

constexpr const char* kWho = "AdMobScript";
// Scaled seconds between a failed interstitial load and its retry.
constexpr double kInterstitialRetrySeconds = 5.0;
// Scaled seconds between an earned reward and its payment.
constexpr double kRewardDelaySeconds = 0.1;
// The not-ready notice grows over this time, then stays up for the second one.
constexpr float kNoticeGrowSeconds = 0.3f;
constexpr double kNoticeHoldSeconds = 0.4;

fx::GameObject* ButtonChild(const ClothController& item, int i) {
    fx::GameObject* b = item.button.get();
    return b ? b->child(i) : nullptr;
}

void SetActiveIf(fx::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

} // namespace

void AdMobScript::Note(const char* call) {
    ++scene().counters().ads[call];
    fx::Log(std::string("ads: ") + call);
}

fx::Ads* AdMobScript::Network() const {
    fx::Platform* p = scene().platformOrNull();
    if (!p || !p->ads) {
        game::WarnMissing(kWho, "ad network");
        return nullptr;
    }
    return p->ads;
}

// --- creation and start ---

void AdMobScript::Awake() {
    // 1. The social network: told of the launch now, or once it has come up.
    fx::Platform* p = scene().platformOrNull();
    if (fx::SocialNetwork* social = p ? p->social : nullptr) {
        if (social->IsInitialized()) {
            social->LogAppLaunch();
        } else {
            social->Init([social] {
                if (social->IsInitialized()) social->LogAppLaunch();
            });
        }
    } else {
        game::WarnMissing(kWho, "social network");
    }

    // 2. The services' dependency check.
    if (!p || !p->remoteConfig) {
        game::WarnMissing(kWho, "remote config service");
        return;
    }
    fx::Ref<AdMobScript> self(this);
    // Whatever the check reports, analytics goes on and the cross-promotion fetch starts.
    p->remoteConfig->CheckDependencies([self](bool /*ok*/) {
        AdMobScript* me = self.get();
        if (!me) return;
        fx::Platform* pl = me->scene().platformOrNull();
        if (pl && pl->analytics)
            pl->analytics->SetCollectionEnabled(true);
        else
            game::WarnMissing(kWho, "analytics service");
        if (fx::GameObject* o = me->crossMarketingController.get()) {
            if (auto* c = o->GetBehaviour<CrossMarketingController>()) c->GetRemoteConfig();
        } else {
            game::WarnMissing(kWho, "crossMarketingController");
        }
    });
}

void AdMobScript::LogAdapterStates(const std::map<std::string, bool>& ready) {
    for (const auto& [name, ok] : ready)
        fx::Log("Adapter: " + name + (ok ? " is initialized." : " not ready."));
}

void AdMobScript::Start() {
    if (fx::Ads* ads = Network()) {
        fx::Ref<AdMobScript> self(this);
        ads->SetListener([self](fx::AdPlacement placement, fx::AdEvent event) {
            if (AdMobScript* me = self.get()) me->OnAdEvent(placement, event);
        });
        ads->Initialize([](const fx::Ads::AdapterStates& states) { LogAdapterStates(states); });
    }
    // Loading does not wait for the adapters' report.
    RequestInterstitial();
    rewardedAdSkip = CreateAndLoadRewardedAdSkip(Rewarded_SkipGame_ID);
    rewardedAdQuadra = CreateAndLoadRewardedAd(Rewarded_QuadraCoin_ID);
    rewardedAdCloth = CreateAndLoadRewardedAdCloth(Rewarded_Cloth_ID);
    rewardedAdUpgrade = CreateAndLoadRewardedAdUpgrade(Rewarded_Upgrade_ID);
}

void AdMobScript::OnAdEvent(fx::AdPlacement placement, fx::AdEvent event) {
    using P = fx::AdPlacement;
    using E = fx::AdEvent;
    if (placement == P::Interstitial) {
        if (event == E::Opened) HandleOnAdOpened();
        if (event == E::Closed) HandleOnAdClosed();
        if (event == E::FailedToLoad) HandleOnAdFailed();
        if (event == E::FailedToShow) HandleOnAdFailedToShow();
        return;
    }
    // Of a rewarded advert only the earned reward is listened to: an early close or a failed
    // show pays nothing.
    if (event != E::Rewarded) return;
    switch (placement) {
    case P::RewardedSkip:
        HandleUserEarnedRewardSkip();
        break;
    case P::RewardedQuadra:
        HandleUserEarnedRewardQuadra();
        break;
    case P::RewardedCloth:
        HandleUserEarnedRewardCloth();
        break;
    case P::RewardedUpgrade:
        HandleUserEarnedRewardUpgrade();
        break;
    default:
        break;
    }
}

// --- loads ---

int AdMobScript::CreateAndLoad(fx::AdPlacement placement, int slot, const std::string& adUnitId) {
    fx::Log(std::string("ads: load ") + fx::AdPlacementName(placement) + " (" + adUnitId + ")");
    if (fx::Ads* ads = Network()) ads->Load(placement);
    return slot + 1;
}

int AdMobScript::CreateAndLoadRewardedAdSkip(const std::string& adUnitId) {
    return CreateAndLoad(fx::AdPlacement::RewardedSkip, rewardedAdSkip, adUnitId);
}
int AdMobScript::CreateAndLoadRewardedAd(const std::string& adUnitId) {
    return CreateAndLoad(fx::AdPlacement::RewardedQuadra, rewardedAdQuadra, adUnitId);
}
int AdMobScript::CreateAndLoadRewardedAdCloth(const std::string& adUnitId) {
    return CreateAndLoad(fx::AdPlacement::RewardedCloth, rewardedAdCloth, adUnitId);
}
int AdMobScript::CreateAndLoadRewardedAdUpgrade(const std::string& adUnitId) {
    return CreateAndLoad(fx::AdPlacement::RewardedUpgrade, rewardedAdUpgrade, adUnitId);
}

void AdMobScript::RequestInterstitial() {
    Note("RequestInterstitial");
    interstitial = CreateAndLoad(fx::AdPlacement::Interstitial, interstitial, Interstilial_ID);
}
void AdMobScript::RequestRewardedUpgrade() {
    Note("RequestRewardedUpgrade");
    rewardedAdUpgrade = CreateAndLoadRewardedAdUpgrade(Rewarded_Upgrade_ID);
}
void AdMobScript::RequestRewardedSkip() {
    Note("RequestRewardedSkip");
    rewardedAdSkip = CreateAndLoadRewardedAdSkip(Rewarded_SkipGame_ID);
}
void AdMobScript::RequestRewardedQuadra() {
    Note("RequestRewardedQuadra");
    rewardedAdQuadra = CreateAndLoadRewardedAd(Rewarded_QuadraCoin_ID);
}
void AdMobScript::RequestRewardedCloth() {
    Note("RequestRewardedCloth");
    rewardedAdCloth = CreateAndLoadRewardedAdCloth(Rewarded_Cloth_ID);
}

// --- the interstitial ---

void AdMobScript::ShowInterstitial() {
    Note("ShowInterstitial");
    fx::Ads* ads = Network();
    if (ads && ads->IsLoaded(fx::AdPlacement::Interstitial)) ads->Show(fx::AdPlacement::Interstitial);
}

void AdMobScript::HandleOnAdOpened() {
    // The game stands still while the advert covers it.
    scene().timeScale = 0;
}

void AdMobScript::HandleOnAdClosed() {
    scene().timeScale = 1;
    RequestInterstitial();
}

void AdMobScript::HandleOnAdFailedToShow() {
    // It opened (the game stopped) but never showed, so it will never close: the game goes on,
    // and since the shown advert is spent, a fresh one loads as after a close.
    scene().timeScale = 1;
    RequestInterstitial();
}

void AdMobScript::HandleOnAdFailed() {
    // A failure while a retry is pending is dropped: never two retries at once.
    if (!genelBoolInter) return;
    genelBoolInter = false;
    StartCoroutine(delayInter());
}

fx::Co AdMobScript::delayInter() {
    co_await fx::WaitSeconds(kInterstitialRetrySeconds);
    genelBoolInter = true;
    RequestInterstitial();
}

// --- rewarded placements ---

void AdMobScript::ShowOrNotice(fx::AdPlacement placement, fx::Ease ease) {
    fx::Ads* ads = Network();
    if (ads && ads->IsLoaded(placement))
        ads->Show(placement);
    else
        ShowNotReady(ease);
}

void AdMobScript::ShowSkip() {
    Note("ShowSkip");
    ShowOrNotice(fx::AdPlacement::RewardedSkip, fx::Ease::InBounce);
    // Whether or not it showed, the slot gets a fresh advert (the one on screen stays up).
    rewardedAdSkip = CreateAndLoadRewardedAdSkip(Rewarded_SkipGame_ID);
}

void AdMobScript::ShowQuadra() {
    Note("ShowQuadra");
    ShowOrNotice(fx::AdPlacement::RewardedQuadra, fx::Ease::InBounce);
    rewardedAdQuadra = CreateAndLoadRewardedAd(Rewarded_QuadraCoin_ID);
}

void AdMobScript::ShowCloth() {
    Note("ShowCloth");
    ShowOrNotice(fx::AdPlacement::RewardedCloth, fx::Ease::OutCubic);
    rewardedAdCloth = CreateAndLoadRewardedAdCloth(Rewarded_Cloth_ID);
}

void AdMobScript::ShowUpgrade() {
    Note("ShowUpgrade");
    // No notice and no reload: the character's castle blast renews this one.
    fx::Ads* ads = Network();
    if (ads && ads->IsLoaded(fx::AdPlacement::RewardedUpgrade)) ads->Show(fx::AdPlacement::RewardedUpgrade);
}

bool AdMobScript::UpgradeLoaded() const {
    fx::Ads* ads = Network();
    return ads && ads->IsLoaded(fx::AdPlacement::RewardedUpgrade);
}

void AdMobScript::ShowNotReady(fx::Ease ease) {
    GameSetup* g = gs.get();
    fx::GameObject* notice = g ? g->adNotReady.get() : nullptr;
    if (!notice) {
        if (g)
            game::WarnMissing("GameSetup", "adNotReady");
        else
            game::WarnMissing(kWho, "gs");
        return;
    }
    // A second press while the notice is up starts it again from nothing.
    fx::tween::Kill(notice);
    notice->setLocalScale(fx::Vec3(0));
    fx::tween::Scale(notice, fx::Vec3(1), kNoticeGrowSeconds, ease, [this] { ScaleBack(); });
}

void AdMobScript::ScaleBack() {
    StartCoroutine(ScaleBackCor());
}

fx::Co AdMobScript::ScaleBackCor() {
    co_await fx::WaitSeconds(kNoticeHoldSeconds);
    GameSetup* g = gs.get();
    if (fx::GameObject* notice = g ? g->adNotReady.get() : nullptr) notice->setLocalScale(fx::Vec3(0));
}

void AdMobScript::DisableBanner() {
    Note("DisableBanner");
    if (bannerView == 0) return;
    if (fx::Ads* ads = Network()) ads->HideBanner();
    bannerView = 0;
}

// --- rewards ---

void AdMobScript::HandleUserEarnedRewardSkip() {
    StartCoroutine(SkipCor());
}
void AdMobScript::HandleUserEarnedRewardQuadra() {
    StartCoroutine(QuadraCor());
}
void AdMobScript::HandleUserEarnedRewardCloth() {
    StartCoroutine(ClothCor());
}
void AdMobScript::HandleUserEarnedRewardUpgrade() {
    StartCoroutine(UpgradeCor());
}

fx::Co AdMobScript::SkipCor() {
    co_await fx::WaitSeconds(kRewardDelaySeconds);
    if (GameSetup* g = gs.get())
        g->CanSkip();
    else
        game::WarnMissing(kWho, "gs");
}

fx::Co AdMobScript::QuadraCor() {
    co_await fx::WaitSeconds(kRewardDelaySeconds);
    GameSetup* g = gs.get();
    if (!g) {
        game::WarnMissing(kWho, "gs");
        co_return;
    }
    // claimText shows four times the plain reward.
    g->myCoin = fx::SatAdd(g->myCoin, game::ReadNumber(g->claimText, "GameSetup", "claimText"));
    game::SetText(g->myCoinText, std::to_string(g->myCoin), "GameSetup", "myCoinText");
    game::StoreInt(scene(), "myCoin", g->myCoin, kWho);
    MyCharacterController* ch = g->myCharacterController.get();
    if (!ch) game::WarnMissing("GameSetup", "myCharacterController");
    if (ch && ch->gameWon && g->myCloths.size() < g->allCloths.size())
        g->OpenClothingSection();
    else
        g->GenerateWorld();
    game::PlaySound(g->rewardCloth, "GameSetup", "rewardCloth");
}

fx::Co AdMobScript::ClothCor() {
    co_await fx::WaitSeconds(kRewardDelaySeconds);
    GameSetup* g = gs.get();
    if (!g) {
        game::WarnMissing(kWho, "gs");
        co_return;
    }
    const int index = g->clothIndex;
    ClothController* item = index >= 0 && static_cast<size_t>(index) < g->allCloths.size()
                                ? g->allCloths[static_cast<size_t>(index)].get()
                                : nullptr;
    if (!item) {
        // Nothing left to grant (or a broken list): the level still goes on.
        fx::LogWarning("AdMobScript: no clothing item at clothIndex " + std::to_string(index));
    } else {
        g->myCloths.emplace_back(item);
        cloth = item->cloth;
        // Only one item of a kind is worn: every owned one of that kind comes off first.
        for (const fx::Ref<ClothController>& owned : g->myCloths) {
            ClothController* c = owned.get();
            if (!c || c->cloth != cloth) continue;
            SetActiveIf(c->GO.get(), false);
            SetActiveIf(ButtonChild(*c, 1), false);
        }
        // The item, its wearing and the bar are one claim: written together.
        fx::PrefsBatch batch(game::Prefs(scene()));
        if (cloth) {
            g->equipIndexCloth = index;
            game::StoreInt(scene(), "equipedCloth", index, kWho);
        } else {
            g->equipedIndexHair = index;
            game::StoreInt(scene(), "equipedHair", index, kWho);
        }
        if (!item->GO) game::WarnMissing("ClothController", "GO");
        if (!item->button) game::WarnMissing("ClothController", "button");
        SetActiveIf(item->GO.get(), true);
        SetActiveIf(ButtonChild(*item, 0), true); // owned
        SetActiveIf(ButtonChild(*item, 1), true); // worn
        g->clothIndex = fx::SatAdd(g->clothIndex, 1);
        g->degree = 0;
        game::StoreInt(scene(), "clothIndex", g->clothIndex, kWho);
        game::StoreInt(scene(), "degree", g->degree, kWho);
    }
    game::PlaySound(g->rewardCloth, "GameSetup", "rewardCloth");
    g->GenerateWorld();
}

fx::Co AdMobScript::UpgradeCor() {
    co_await fx::WaitSeconds(kRewardDelaySeconds);
    GameSetup* g = gs.get();
    MyCharacterController* ch = g ? g->myCharacterController.get() : nullptr;
    if (!ch) {
        game::WarnMissing(kWho, g ? "GameSetup.myCharacterController" : "gs");
        co_return;
    }
    // Free: no coins are taken.
    ch->attackSpeed += 1;
    ch->Upgrade();
    game::ShowUpgradeCard(g->attackSpeedText, "attackSpeedText", g->attackSpeedPrice, "attackSpeedPrice",
                          game::economy::kAttackSpeed, ch->attackSpeed);
    game::PlaySound(g->purchase, "GameSetup", "purchase");
    VibratorManager::GeneralInGame::Collect(g);
    if (ch->attackSpeed == game::economy::kAttackSpeed.cap)
        game::ShowUpgradeCap(g->attackSpeedText, "attackSpeedText", game::economy::kAttackSpeed);
    fx::Platform* p = scene().platformOrNull();
    if (p && p->prefs)
        p->prefs->SetFloat("attackSpeed", ch->attackSpeed);
    else
        game::WarnMissing(kWho, "prefs store");
}
