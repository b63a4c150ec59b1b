#pragma once
// The advertising controller: interstitial, rewarded and banner placements. Until the advertising
// work lands, every placement answers "not loaded" and requests only count and log; the rewarded
// placements that show a notice when not ready (Skip, Quadra, Cloth) already do.
#include "platform/core/Behaviour.h"

class GameSetup;

class AdMobScript : public fx::BehaviourT<AdMobScript> {
  public:
    FX_BEHAVIOUR(AdMobScript);
    fx::Ref<GameSetup> gs;
    template <class V> void Reflect(V& v) { v("gs", gs); }

    /// Hides and destroys the banner if there is one (there never is).
    void DisableBanner();
    void ShowInterstitial();
    void RequestInterstitial();
    void RequestRewardedUpgrade();
    void RequestRewardedSkip();
    void RequestRewardedQuadra();
    void RequestRewardedCloth();
    /// Shows the placement or, when it is not loaded, the game controller's `adNotReady` notice.
    void ShowSkip();
    void ShowQuadra();
    void ShowCloth();
    void ShowUpgrade();
    bool UpgradeLoaded() const;
    /// Hides the not-ready notice 0.4 s after it has popped up.
    void ScaleBack();
    fx::Co ScaleBackCor();

  private:
    /// Counts and logs a call for the state dump.
    void Note(const char* call);
    /// Pops the not-ready notice up from scale 0 over 0.3 s with `ease`.
    void ShowNotReady(fx::Ease ease);
};
