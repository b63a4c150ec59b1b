#pragma once
// The cross-promotion strip: listens to the CrossMarketingController on the same object, loads
// each promoted game's picture (cached as <data folder>/<Name>.png, re-downloaded when the
// server's "updated" stamp changes), makes one button per game and keeps the buttons sorted.
#include "game/services/CrossMarketingAds.h"
#include "platform/core/Behaviour.h"

#include <cstddef>
#include <optional>

class GameSetup;

class CrossMarketingUIController : public fx::BehaviourT<CrossMarketingUIController> {
  public:
    FX_BEHAVIOUR(CrossMarketingUIController);

    /// The strip shows a handful of games: the first kMaxGames entries that can be shown get a
    /// button, the rest of a longer list are left out (one log line), so a list of thousands
    /// never makes thousands of downloads, files and prefs keys.
    static constexpr int kMaxGames = 6;
    /// A picture is cached only when its PNG is at most this large; with kMaxGames games the
    /// cache stays within a few megabytes. A larger one is shown but downloaded again next time.
    static constexpr std::size_t kMaxCachedPictureBytes = 512 * 1024;

    fx::Obj ourOtherGames;    // shown only while there are buttons
    fx::Obj buttonTemplate;   // one button, with a CrossMarketingButtonController
    fx::Obj ContentTransform; // the horizontal container of the buttons
    fx::Ref<GameSetup> gs;    // read for gameStarted
    int listenerId = 0;       // runtime: the subscription on the controller (0: none)

    template <class V> void Reflect(V& v) {
        v("ourOtherGames", ourOtherGames);
        v("buttonTemplate", buttonTemplate);
        v("ContentTransform", ContentTransform);
        v("gs", gs);
        v("listenerId", listenerId);
    }

    /// Subscribes to the controller and gives the container its own rectangle's size.
    void Start() override;
    void OnDestroy() override;
    /// The listener: builds the buttons of an enabled list, hides the strip otherwise.
    void onAdsFetchedCallback(const std::optional<CrossMarketingAds>& ads);
    /// Fetches one entry's picture (from the cache when current) and makes its button.
    fx::Co LoadImage(CrossMarketingAd ad);
    /// Runs `sequence` to its end; a failed entry just ends without a button.
    fx::Co DLImage(fx::Co sequence);
    /// Shows or hides the strip for that many children, then sorts them.
    void ArrangeHorizontalLayout(int childCount);
    /// Moves the buttons after any other children, in ascending Value (stable).
    void SortChildren();

  private:
    bool warned_ = false;
    /// Logs a content problem once.
    void WarnOnce(const std::string& what);
};
