#pragma once
// The advertising controller: interstitial, rewarded and banner placements. Until the advertising
// work lands, every placement answers "not loaded" and requests only count and log.
#include "platform/core/Behaviour.h"

class GameSetup;

class AdMobScript : public fx::BehaviourT<AdMobScript> {
  public:
    FX_BEHAVIOUR(AdMobScript);
    fx::Ref<GameSetup> gs;
    template <class V> void Reflect(V& v) { v("gs", gs); }

    void DisableBanner();
    void ShowInterstitial();
    void RequestRewardedUpgrade();
    void ShowSkip();
    void ShowQuadra();
    void ShowCloth();
    void ShowUpgrade();
    bool UpgradeLoaded() const;
};
