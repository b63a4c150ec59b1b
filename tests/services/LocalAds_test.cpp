// The simulated ad network: load answers after the latency, show waits for its outcome, events
// only through the queue.
#include "platform/services/LocalAds.h"

#include <gtest/gtest.h>

#include <vector>

namespace fx {
namespace {

using Ev = std::pair<AdPlacement, AdEvent>;

// Drives a simulated ad network by hand: a test makes an ad object, calls Load, Show, Update or
// Resolve on it, then drains the queue and compares the events that arrived. Time moves only
// through Update, so no test waits on a real clock. The queue, counters and event list belong to
// the fixture and outlive the ad object a test holds, which is given a pointer to the counters and
// a listener that captures the fixture.
struct AdsFixture : ::testing::Test {
    CallbackQueue queue;
    CounterMap counters;
    std::vector<Ev> events;

    // With default options a load is answered by the next drain with no Update call; tests about
    // timing pass their own latency.
    std::unique_ptr<LocalAds> Make(LocalAds::Options options = {}) {
        auto ads = std::make_unique<LocalAds>(queue.poster(), options, &counters);
        ads->SetListener([this](AdPlacement p, AdEvent e) { events.emplace_back(p, e); });
        return ads;
    }
    /// The events delivered by one drain of the queue.
    std::vector<Ev> Drain() {
        // Clearing first limits the result to this drain, and returning a copy keeps it unchanged
        // by later ones.
        events.clear();
        queue.Drain();
        return events;
    }
};

TEST_F(AdsFixture, ShowAndResolveSequences) {
    struct Case {
        AdPlacement placement;
        AdOutcome outcome;
        std::vector<AdEvent> after;
    };
    const Case cases[] = {
        {AdPlacement::RewardedSkip, AdOutcome::Reward, {AdEvent::Rewarded, AdEvent::Closed}},
        {AdPlacement::RewardedQuadra, AdOutcome::Close, {AdEvent::Closed}},
        {AdPlacement::RewardedCloth, AdOutcome::Fail, {AdEvent::FailedToShow}},
        {AdPlacement::RewardedUpgrade, AdOutcome::Reward, {AdEvent::Rewarded, AdEvent::Closed}},
        {AdPlacement::Interstitial, AdOutcome::Reward, {AdEvent::Closed}}, // nothing to reward
        {AdPlacement::Interstitial, AdOutcome::Close, {AdEvent::Closed}},
        {AdPlacement::Interstitial, AdOutcome::Fail, {AdEvent::FailedToShow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(AdPlacementName(c.placement)) + " outcome " +
                     std::to_string(int(c.outcome)));
        auto ads = Make();
        ads->Load(c.placement);
        EXPECT_TRUE(Drain() == (std::vector<Ev>{{c.placement, AdEvent::Loaded}}));
        ASSERT_TRUE(ads->IsLoaded(c.placement));

        // Drain clears only at its start, so the Loaded event is still in the list and would spoil
        // the check that Show itself adds nothing.
        events.clear();
        ads->Show(c.placement);
        EXPECT_FALSE(ads->IsLoaded(c.placement)) << "an ad is shown once";
        EXPECT_TRUE(events.empty()) << "no event inside Show";
        EXPECT_TRUE(Drain() == (std::vector<Ev>{{c.placement, AdEvent::Opened}}));
        ASSERT_EQ(ads->showing(), c.placement);
        // Still on screen, however long, until the outcome comes.
        ads->Update(30.0);
        EXPECT_TRUE(Drain().empty());

        // Resolve returns true while an ad is on screen; the same call after the ad has ended must
        // return false.
        ASSERT_TRUE(ads->Resolve(c.outcome));
        std::vector<Ev> want;
        for (AdEvent e : c.after)
            want.emplace_back(c.placement, e);
        EXPECT_TRUE(Drain() == want);
        EXPECT_FALSE(ads->showing());
        EXPECT_FALSE(ads->Resolve(c.outcome)) << "nothing left to resolve";
    }
}

TEST_F(AdsFixture, ShowOfAnAdNotLoadedDoesNothing) {
    // The latency is 2 seconds and the test never calls Update, so the load cannot finish and the
    // second Show meets an ad that is still loading.
    auto ads = Make({.fillRate = 1.0, .latencySeconds = 2.0});
    ads->Show(AdPlacement::RewardedSkip); // never loaded
    ads->Load(AdPlacement::RewardedSkip);
    ads->Show(AdPlacement::RewardedSkip); // still loading
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(ads->showing());
    // Show calls are counted even when nothing is shown, so the two refused ones give 2 in both
    // tallies.
    EXPECT_EQ(ads->showCalls().at(AdPlacement::RewardedSkip), 2);
    EXPECT_EQ(counters["Ads.Show.RewardedSkip"], 2);
}

TEST_F(AdsFixture, LoadAnswersAfterTheLatency) {
    auto ads = Make({.fillRate = 1.0, .latencySeconds = 1.0});
    ads->Load(AdPlacement::Interstitial);
    // 59 frames of 1/60 s add up to about 0.983 s, just short of the 1 s latency. The 2/60 s step
    // further down brings the total to about 1.017 s, far enough past the limit that rounding in
    // the sum cannot matter.
    for (int frame = 0; frame < 59; ++frame)
        ads->Update(1.0 / 60.0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(ads->IsLoaded(AdPlacement::Interstitial));
    ads->Update(2.0 / 60.0);
    EXPECT_TRUE(Drain() == (std::vector<Ev>{{AdPlacement::Interstitial, AdEvent::Loaded}}));
    EXPECT_TRUE(ads->IsLoaded(AdPlacement::Interstitial));
}

TEST_F(AdsFixture, FillRateDecidesLoads) {
    auto none = Make({.fillRate = 0.0});
    none->Load(AdPlacement::RewardedQuadra);
    EXPECT_TRUE(Drain() == (std::vector<Ev>{{AdPlacement::RewardedQuadra, AdEvent::FailedToLoad}}));
    EXPECT_FALSE(none->IsLoaded(AdPlacement::RewardedQuadra));

    // About half of many loads fill at rate 0.5, and the same seed gives the same sequence.
    auto outcomes = [&](unsigned seed) {
        // Each call builds a new ad object from the seed, so comparing two runs with seed 7 tests
        // the random sequence from its start.
        auto ads = Make({.fillRate = 0.5, .seed = seed});
        std::vector<bool> filled;
        for (int i = 0; i < 200; ++i) {
            // The ad is never shown between loads, so each load must replace the previous result.
            // A fill that outlasted a later miss would push the count far over the upper bound.
            ads->Load(AdPlacement::Interstitial);
            Drain();
            filled.push_back(ads->IsLoaded(AdPlacement::Interstitial));
        }
        return filled;
    };
    auto a = outcomes(7);
    int count = static_cast<int>(std::count(a.begin(), a.end(), true));
    // At rate 0.5 the mean of 200 loads is 100 with a standard deviation of about 7, so the bounds
    // lie more than five deviations away on either side.
    EXPECT_GT(count, 60);
    EXPECT_LT(count, 140);
    EXPECT_EQ(outcomes(7), a);
}

TEST_F(AdsFixture, OneFullScreenAdAtATimeAndReloadDuringShow) {
    auto ads = Make();
    ads->Load(AdPlacement::RewardedSkip);
    ads->Load(AdPlacement::Interstitial);
    Drain();
    ads->Show(AdPlacement::RewardedSkip);
    ads->Load(AdPlacement::RewardedSkip); // the game reloads right after asking to show
    ads->Show(AdPlacement::Interstitial); // refused: the rewarded ad is on screen
    // Events arrive in the order of the calls: Opened from the first Show, then Loaded from the
    // reload. The refused Show adds none.
    EXPECT_TRUE(Drain() == (std::vector<Ev>{{AdPlacement::RewardedSkip, AdEvent::Opened},
                                            {AdPlacement::RewardedSkip, AdEvent::Loaded}}));
    // A refused Show must not use up the loaded ad.
    EXPECT_TRUE(ads->IsLoaded(AdPlacement::Interstitial));
    ads->Resolve(AdOutcome::Reward);
    EXPECT_TRUE(Drain() == (std::vector<Ev>{{AdPlacement::RewardedSkip, AdEvent::Rewarded},
                                            {AdPlacement::RewardedSkip, AdEvent::Closed}}));
    // The ad loaded during the show is a separate one and survives the closing of the first.
    EXPECT_TRUE(ads->IsLoaded(AdPlacement::RewardedSkip));
}

TEST_F(AdsFixture, AutoResolveEndsAShownAd) {
    auto ads = Make({.autoResolveSeconds = 3.0, .autoOutcome = AdOutcome::Reward});
    ads->Load(AdPlacement::RewardedCloth);
    ads->Show(AdPlacement::RewardedCloth);
    Drain();
    // 2.9 s stays under the 3 s limit; the next 0.2 s makes 3.1 s, and the ad ends without a
    // Resolve call.
    ads->Update(2.9);
    EXPECT_TRUE(ads->showing());
    ads->Update(0.2);
    EXPECT_FALSE(ads->showing());
    EXPECT_TRUE(Drain() == (std::vector<Ev>{{AdPlacement::RewardedCloth, AdEvent::Rewarded},
                                            {AdPlacement::RewardedCloth, AdEvent::Closed}}));
}

TEST_F(AdsFixture, EventsPostedBeforeDestructionAreDropped) {
    auto ads = Make();
    ads->Load(AdPlacement::Interstitial);
    // The listener's target, the fixture, is still alive here, so an empty drain means the waiting
    // event was dropped with its ad object.
    ads.reset();
    EXPECT_TRUE(Drain().empty());
}

} // namespace
} // namespace fx
