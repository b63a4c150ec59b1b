#pragma once
// The advertising controller: keeps one interstitial and four rewarded adverts (Skip, Quadra,
// Cloth, Upgrade) loaded on the platform's ad network, shows them when the game asks and pays the
// rewards into the game controller. At creation it also reports the app launch, switches analytics
// collection on and starts the cross-promotion fetch. It never shows an advert by itself.
#include "platform/core/Behaviour.h"
#include "platform/services/Ads.h"

#include <map>
#include <string>

class GameSetup;

class AdMobScript : public fx::BehaviourT<AdMobScript> {
  public:
    FX_BEHAVIOUR(AdMobScript);

    fx::Ref<GameSetup> gs;
    // The cross-promotion fetcher. The cross-promotion is not in the game yet: the field is kept
    // for the scene (null there) and nothing is called on it.
    fx::Obj crossMarketingController;

    // The ad slots. The network keeps one advert per placement, so a slot holds the number of the
    // advert created for it (1 for the first load, 2 for the reload...; 0: none). A new load
    // replaces the old advert; rewards earned on the old one are still paid.
    int bannerView = 0; // never created in this game
    int interstitial = 0;
    int rewardedAdQuadra = 0;
    int rewardedAdSkip = 0;
    int rewardedAdCloth = 0;
    int rewardedAdUpgrade = 0;

    // Build settings: the application id and one ad-unit id per placement (local network values).
    std::string App_ID = "local-app";
    std::string Banner_ID = "local-banner";
    std::string Interstilial_ID = "local-interstitial";
    std::string Rewarded_SkipGame_ID = "local-rewarded-skip";
    std::string Rewarded_QuadraCoin_ID = "local-rewarded-quadra";
    std::string Rewarded_Cloth_ID = "local-rewarded-cloth";
    std::string Rewarded_Upgrade_ID = "local-rewarded-upgrade";

    /// Kind of the item the Cloth reward granted last: true for an outfit, false for hair.
    bool cloth = false;
    /// True while no interstitial retry is pending.
    bool genelBoolInter = true;

    template <class V> void Reflect(V& v) {
        v("gs", gs);
        v("crossMarketingController", crossMarketingController);
        v("bannerView", bannerView);
        v("interstitial", interstitial);
        v("rewardedAdQuadra", rewardedAdQuadra);
        v("rewardedAdSkip", rewardedAdSkip);
        v("rewardedAdCloth", rewardedAdCloth);
        v("rewardedAdUpgrade", rewardedAdUpgrade);
        v("App_ID", App_ID);
        v("Banner_ID", Banner_ID);
        v("Interstilial_ID", Interstilial_ID);
        v("Rewarded_SkipGame_ID", Rewarded_SkipGame_ID);
        v("Rewarded_QuadraCoin_ID", Rewarded_QuadraCoin_ID);
        v("Rewarded_Cloth_ID", Rewarded_Cloth_ID);
        v("Rewarded_Upgrade_ID", Rewarded_Upgrade_ID);
        v("cloth", cloth);
        v("genelBoolInter", genelBoolInter);
    }

    /// Reports the app launch, then checks the services' dependencies; once checked, analytics
    /// collection goes on.
    void Awake() override;
    /// Subscribes to the network, logs the adapters' states, and loads the interstitial and the
    /// rewarded adverts (Skip, Quadra, Cloth, Upgrade).
    void Start() override;

    /// Hides and destroys the banner if there is one (there never is).
    void DisableBanner();
    /// Shows the interstitial if it has loaded; otherwise nothing (no load is started).
    void ShowInterstitial();
    /// Creates and loads a new interstitial.
    void RequestInterstitial();
    /// Creates and loads a new advert of that rewarded placement.
    void RequestRewardedUpgrade();
    void RequestRewardedSkip();
    void RequestRewardedQuadra();
    void RequestRewardedCloth();
    /// Shows the placement or, when it is not loaded, the game controller's `adNotReady` notice;
    /// either way a fresh advert starts loading.
    void ShowSkip();
    void ShowQuadra();
    void ShowCloth();
    /// Shows the Upgrade advert if it has loaded; otherwise nothing at all.
    void ShowUpgrade();
    /// Whether the Upgrade advert has loaded (the shop offers its video only then).
    bool UpgradeLoaded() const;
    /// Hides the not-ready notice 0.4 s after it has popped up.
    void ScaleBack();
    fx::Co ScaleBackCor();

    /// Creates a rewarded advert for the ad unit, loads it and returns its number for the slot.
    int CreateAndLoadRewardedAdSkip(const std::string& adUnitId);
    int CreateAndLoadRewardedAd(const std::string& adUnitId); // Quadra
    int CreateAndLoadRewardedAdCloth(const std::string& adUnitId);
    int CreateAndLoadRewardedAdUpgrade(const std::string& adUnitId);

    /// Interstitial events: the game stands still while it is open; a close reloads it; a failed
    /// load is retried 5 s later, one retry at a time.
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdFailed();
    /// An interstitial that opened and then failed to show: the game's time runs again.
    void HandleOnAdFailedToShow();
    fx::Co delayInter();

    /// Earned rewards: each starts its reward sequence, which pays 0.1 s of scaled time later.
    void HandleUserEarnedRewardSkip();
    void HandleUserEarnedRewardQuadra();
    void HandleUserEarnedRewardCloth();
    void HandleUserEarnedRewardUpgrade();
    /// The level counts as won and the next one is built.
    fx::Co SkipCor();
    /// The quadruple coin reward shown in `claimText`, then the wardrobe or the next level.
    fx::Co QuadraCor();
    /// The clothing item the progress bar filled up for is owned and worn.
    fx::Co ClothCor();
    /// One free attack-speed level.
    fx::Co UpgradeCor();

    /// Writes one "Adapter: <name> is initialized." / "Adapter: <name> not ready." line per adapter
    /// (the network's start-up report; true = ready).
    static void LogAdapterStates(const std::map<std::string, bool>& ready);

  private:
    /// Counts and logs a call for the state dump.
    void Note(const char* call);
    /// The platform's ad network, or nullptr (warned once) in a scene without one.
    fx::Ads* Network() const;
    /// Routes a network event to its handler.
    void OnAdEvent(fx::AdPlacement placement, fx::AdEvent event);
    /// Starts a load on the placement and returns the new advert's number (its slot's plus one).
    int CreateAndLoad(fx::AdPlacement placement, int slot, const std::string& adUnitId);
    /// Shows a rewarded placement when loaded, else the notice with `ease`.
    void ShowOrNotice(fx::AdPlacement placement, fx::Ease ease);
    /// Pops the not-ready notice up from scale 0 over 0.3 s with `ease`.
    void ShowNotReady(fx::Ease ease);
};
