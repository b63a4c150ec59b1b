#pragma once
// A simulated ad network. Loads succeed with the fill rate after the latency; a shown ad stays on
// screen until Resolve gives its outcome (the window's close/reward buttons, the simulator's
// script), or, when autoResolveSeconds is set, by itself after that time.
#include "platform/core/CallbackQueue.h"
#include "platform/services/Ads.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>

namespace fx {

enum class AdOutcome { Reward, Close, Fail };

class LocalAds : public Ads {
  public:
    struct Options {
        double fillRate = 1.0;          // share of loads that succeed, 0..1
        double latencySeconds = 0.0;    // from Load to its answer
        double autoResolveSeconds = -1; // < 0: a shown ad waits for Resolve
        AdOutcome autoOutcome = AdOutcome::Reward;
        unsigned seed = 1; // the fill draws' own source, apart from the game's random
        /// The mediation adapters Initialize reports, with their readiness.
        AdapterStates adapters{{"LocalAds", true}};
    };

    /// `post` delivers the events; `counters` (optional) gets "Ads.Load.<Placement>" and
    /// "Ads.Show.<Placement>".
    LocalAds(PostFn post, Options options, CounterMap* counters = nullptr);
    explicit LocalAds(PostFn post, CounterMap* counters = nullptr)
        : LocalAds(std::move(post), Options{}, counters) {}
    ~LocalAds() override;

    /// Counts "Ads.Initialize" and answers with the options' adapters on the main thread.
    void Initialize(std::function<void(AdapterStates)> done) override;
    void Load(AdPlacement placement) override;
    bool IsLoaded(AdPlacement placement) const override;
    void Show(AdPlacement placement) override;
    void HideBanner() override;
    void SetListener(Listener listener) override { listener_ = std::move(listener); }

    /// Advances the network's clock by `dtSeconds` of real time: answers due loads, resolves a
    /// shown ad when auto-resolution is on. Called once per frame.
    void Update(double dtSeconds);
    /// Ends the ad on screen: rewarded placements fire Rewarded then Closed on Reward; any ad
    /// fires Closed on Close (and on Reward for the interstitial), FailedToShow on Fail.
    /// False when no ad is on screen.
    bool Resolve(AdOutcome outcome);

    /// The full-screen ad on screen, if any.
    std::optional<AdPlacement> showing() const { return showing_; }
    bool bannerVisible() const { return bannerVisible_; }
    /// Show calls per placement, whether or not an ad was shown.
    const std::map<AdPlacement, int>& showCalls() const { return showCalls_; }
    Options& options() { return options_; }
    /// Called with each outcome that ends an ad on screen, before its events fire (the recorder).
    void SetResolveObserver(std::function<void(AdOutcome)> observer) { onResolve_ = std::move(observer); }

  private:
    enum class State { Idle, Loading, Loaded };
    struct Slot {
        State state = State::Idle;
        double readyAt = 0; // clock time the load answers
    };
    void Fire(AdPlacement placement, AdEvent event);

    PostFn post_;
    Options options_;
    CounterMap* counters_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Listener listener_;
    std::mt19937 rng_;
    double clock_ = 0;
    std::map<AdPlacement, Slot> slots_;
    std::optional<AdPlacement> showing_;
    double shownAt_ = 0;
    bool bannerVisible_ = false;
    std::map<AdPlacement, int> showCalls_;
    std::function<void(AdOutcome)> onResolve_;
};

} // namespace fx
