/*
 * Simulates an ad network on a clock that Update advances. Load marks a placement's slot as
 * loading, Update later draws whether it fills, and Show turns a loaded full-screen slot into the
 * one ad on screen until Resolve ends it. Outcomes go out through the posted queue, so state has
 * already changed when the listener hears of it.
 */
#include "platform/services/LocalAds.h"

#include "platform/core/Log.h"

#include <string>
#include <vector>

namespace fx {

LocalAds::LocalAds(PostFn post, Options options, CounterMap* counters)
    : post_(std::move(post)), options_(options), counters_(counters), rng_(options.seed) {}

LocalAds::~LocalAds() {
    *alive_ = false;
}

void LocalAds::Fire(AdPlacement placement, AdEvent event) {
    // The weak pointer lets a queued event outlive this object: once it is gone, the lock fails
    // and no member is touched.
    std::weak_ptr<bool> alive = alive_;
    post_([this, alive, placement, event] {
        if (auto a = alive.lock(); a && *a && listener_) listener_(placement, event);
    });
}

void LocalAds::Initialize(std::function<void(AdapterStates)> done) {
    Count(counters_, "Ads.Initialize");
    std::weak_ptr<bool> alive = alive_;
    post_([alive, done = std::move(done), states = options_.adapters] {
        if (auto a = alive.lock(); a && *a && done) done(states);
    });
}

void LocalAds::Load(AdPlacement placement) {
    Count(counters_, std::string("Ads.Load.") + AdPlacementName(placement));
    Slot& slot = slots_[placement];
    // A new load replaces whatever the slot held; an ad on screen is not affected.
    slot.state = State::Loading;
    // With the clock at 2.0 and a latency of 0.5, the first Update to reach 2.5 answers.
    slot.readyAt = clock_ + options_.latencySeconds;
    // Without latency the answer is drawn at once, though its event still goes through the queue.
    if (options_.latencySeconds <= 0) Update(0);
}

bool LocalAds::IsLoaded(AdPlacement placement) const {
    auto it = slots_.find(placement);
    return it != slots_.end() && it->second.state == State::Loaded;
}

void LocalAds::Show(AdPlacement placement) {
    Count(counters_, std::string("Ads.Show.") + AdPlacementName(placement));
    ++showCalls_[placement];
    if (!IsLoaded(placement)) return;
    // The banner keeps its loaded state and leaves showing_ alone, so it can stay up beside a
    // full-screen ad.
    if (placement == AdPlacement::Banner) {
        if (!bannerVisible_) Fire(placement, AdEvent::Opened);
        bannerVisible_ = true;
        return;
    }
    if (showing_) return;                  // one full-screen ad at a time
    slots_[placement].state = State::Idle; // an ad is shown once
    showing_ = placement;
    shownAt_ = clock_;
    Log(std::string("ad shown: ") + AdPlacementName(placement));
    Fire(placement, AdEvent::Opened);
}

void LocalAds::HideBanner() {
    if (!bannerVisible_) return;
    bannerVisible_ = false;
    Fire(AdPlacement::Banner, AdEvent::Closed);
}

bool LocalAds::Resolve(AdOutcome outcome) {
    if (!showing_) return false;
    if (onResolve_) onResolve_(outcome);
    AdPlacement p = *showing_;
    showing_.reset();
    switch (outcome) {
    case AdOutcome::Reward:
        // Rewarded is posted before Closed; an interstitial resolved with Reward gives Closed
        // alone.
        if (IsRewarded(p)) Fire(p, AdEvent::Rewarded);
        Fire(p, AdEvent::Closed);
        break;
    case AdOutcome::Close:
        Fire(p, AdEvent::Closed);
        break;
    case AdOutcome::Fail:
        Fire(p, AdEvent::FailedToShow);
        break;
    }
    return true;
}

void LocalAds::Update(double dtSeconds) {
    clock_ += dtSeconds;
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    // Map order: answers of one update come in placement order, the same on every run.
    for (auto& [placement, slot] : slots_) {
        if (slot.state != State::Loading || slot.readyAt > clock_) continue;
        // Draws start at 0 and stay below 1, so a fill rate of 0.25 loads about one in four.
        bool filled = draw(rng_) < options_.fillRate;
        slot.state = filled ? State::Loaded : State::Idle;
        Fire(placement, filled ? AdEvent::Loaded : AdEvent::FailedToLoad);
    }
    // A negative autoResolveSeconds leaves the ad up until Resolve is called.
    if (showing_ && options_.autoResolveSeconds >= 0 && clock_ - shownAt_ >= options_.autoResolveSeconds)
        Resolve(options_.autoOutcome);
}

} // namespace fx
