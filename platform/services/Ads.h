#pragma once
// Advertising: an interstitial, four rewarded placements and a banner slot. Loads and shows are
// asynchronous; their outcomes arrive as events on the main thread.
#include <functional>
#include <map>
#include <string>

namespace fx {

enum class AdPlacement { Interstitial, RewardedSkip, RewardedQuadra, RewardedCloth, RewardedUpgrade, Banner };
enum class AdEvent { Loaded, FailedToLoad, Opened, Closed, Rewarded, FailedToShow };

/// "Interstitial", "RewardedSkip", ...
inline const char* AdPlacementName(AdPlacement placement) {
    switch (placement) {
    case AdPlacement::Interstitial:
        return "Interstitial";
    case AdPlacement::RewardedSkip:
        return "RewardedSkip";
    case AdPlacement::RewardedQuadra:
        return "RewardedQuadra";
    case AdPlacement::RewardedCloth:
        return "RewardedCloth";
    case AdPlacement::RewardedUpgrade:
        return "RewardedUpgrade";
    case AdPlacement::Banner:
        return "Banner";
    }
    return "Unknown";
}

/// "Loaded", "FailedToLoad", ...
inline const char* AdEventName(AdEvent event) {
    switch (event) {
    case AdEvent::Loaded:
        return "Loaded";
    case AdEvent::FailedToLoad:
        return "FailedToLoad";
    case AdEvent::Opened:
        return "Opened";
    case AdEvent::Closed:
        return "Closed";
    case AdEvent::Rewarded:
        return "Rewarded";
    case AdEvent::FailedToShow:
        return "FailedToShow";
    }
    return "Unknown";
}

/// True for the four rewarded placements.
inline bool IsRewarded(AdPlacement placement) {
    return placement == AdPlacement::RewardedSkip || placement == AdPlacement::RewardedQuadra ||
           placement == AdPlacement::RewardedCloth || placement == AdPlacement::RewardedUpgrade;
}

class Ads {
  public:
    using Listener = std::function<void(AdPlacement placement, AdEvent event)>;
    /// Each mediation adapter's name and whether it is ready.
    using AdapterStates = std::map<std::string, bool>;

    virtual ~Ads() = default;
    /// Starts the network; `done` runs later on the main thread with each adapter's state. Loads
    /// need not wait for it. (A network without adapters answers with none.)
    virtual void Initialize(std::function<void(AdapterStates)> done) {
        if (done) done({});
    }
    /// Starts loading a fresh ad for the placement (replacing a loaded or loading one); answers
    /// Loaded or FailedToLoad later.
    virtual void Load(AdPlacement placement) = 0;
    /// True when the placement holds a loaded ad that has not been shown.
    virtual bool IsLoaded(AdPlacement placement) const = 0;
    /// Shows the placement's loaded ad (Opened, then Rewarded/Closed/FailedToShow later); does
    /// nothing when it is not loaded or another ad is on screen.
    virtual void Show(AdPlacement placement) = 0;
    /// Hides the banner, if one is shown.
    virtual void HideBanner() = 0;
    /// The one receiver of every event.
    virtual void SetListener(Listener listener) = 0;
};

} // namespace fx
