// The advertising controller on the local ad network (no latency; every load fills, or none):
// the interstitial freezes the game while open and reloads on close, failed loads retry every 5 s
// one at a time, each rewarded placement shows and reloads or pops the not-ready notice, and each
// reward pays 0.1 s after it was earned.
#include "game/character/MyCharacterController.h"
#include "game/flow/ClothController.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"
#include "platform/services/Analytics.h"
#include "platform/services/LocalAds.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using fx::AdPlacement;

// Boots a full game on the local ad network and runs its first frame, so each test starts with the
// start-up loads already asked for. The pointers are looked up once and belong to the scene inside
// `h`, so they are good only while this object lives. The game content has to hold objects with
// these names, because the lookups are dereferenced at once.
struct Ads {
    fxtest::GameHarness h;
    AdMobScript* ads = nullptr;
    GameSetup* gs = nullptr;
    MyCharacterController* ch = nullptr;
    fx::GameObject* notice = nullptr;

    /// Boots the game with a network that fills `fillRate` of the loads, through its first frame.
    explicit Ads(double fillRate = 1.0) {
        // The fill rate has to be set before the first frame, because that frame starts the ad
        // network and its loads. Set later, it would reach only the loads that follow.
        net().options().fillRate = fillRate;
        h.Frames(1);
        ads = h.Find("AdMobScript")->GetBehaviour<AdMobScript>();
        gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        ch = h.Find("Character")->GetBehaviour<MyCharacterController>();
        notice = h.FindAny("adNotReady");
    }
    fx::LocalAds& net() { return h.host().ads(); }
    fx::Scene& scene() { return h.scene(); }
    fx::PrefsStore& prefs() { return *h.host().platform().prefs; }
    /// Loads the network was asked for on that placement.
    int Loads(AdPlacement p) {
        // The key is the prefix plus the placement's name, for example "Ads.Load.Interstitial". A
        // placement that was never asked for reads 0.
        return scene().counters().services[std::string("Ads.Load.") + fx::AdPlacementName(p)];
    }
    std::string Text(const fx::Obj& o) { return o->Get<fx::UIElement>()->text.text; }
};

// Checks the state one frame after boot: one filled load for each of the five placements and none
// for the banner.
TEST(AdMobScript, StartLoadsEveryPlacementAndSwitchesAnalyticsOn) {
    Ads a;
    for (AdPlacement p : {AdPlacement::Interstitial, AdPlacement::RewardedSkip, AdPlacement::RewardedQuadra,
                          AdPlacement::RewardedCloth, AdPlacement::RewardedUpgrade}) {
        SCOPED_TRACE(fx::AdPlacementName(p));
        EXPECT_EQ(a.Loads(p), 1);
        EXPECT_TRUE(a.net().IsLoaded(p));
    }
    EXPECT_EQ(a.Loads(AdPlacement::Banner), 0) << "no banner in this game";
    // The number is kept per placement: both fields read 1 although five loads went out. A second
    // load of the same placement makes it 2, as the rewarded tests below rely on.
    EXPECT_EQ(a.ads->interstitial, 1);
    EXPECT_EQ(a.ads->rewardedAdUpgrade, 1);
    EXPECT_EQ(a.scene().counters().services["Social.AppLaunch"], 1);
    a.h.Frames(2); // the dependency check answers on a later frame
    // The cast is unchecked, so the harness must have installed the local analytics;
    // `collectionEnabled` is read from that class.
    EXPECT_TRUE(static_cast<fx::LocalAnalytics*>(a.scene().platform().analytics)->collectionEnabled());
}

TEST(AdMobScript, InterstitialShowsOnlyWhenLoadedAndStartsNoLoad) {
    struct Case {
        double fill;
        bool shown;
    };
    for (const Case& c : {Case{1.0, true}, Case{0.0, false}}) {
        SCOPED_TRACE(c.fill);
        // A new game for each case, so the counters start afresh and the second case does not see
        // the first one's advert.
        Ads a(c.fill);
        const int loads = a.Loads(AdPlacement::Interstitial);
        a.ads->ShowInterstitial();
        EXPECT_EQ(a.net().showing().has_value(), c.shown);
        EXPECT_EQ(a.Loads(AdPlacement::Interstitial), loads) << "showing never loads";
        // This counter counts the asking, not the showing: it is 1 in the case with no advert too.
        EXPECT_EQ(a.scene().counters().ads["ShowInterstitial"], 1);
    }
}

TEST(AdMobScript, OpenInterstitialFreezesScaledTimeUntilItClosesThenReloads) {
    Ads a;
    a.scene().timeScale = 0.5f; // whatever it was before, a close sets 1
    a.ads->ShowInterstitial();
    ASSERT_EQ(a.net().showing(), std::optional(AdPlacement::Interstitial));
    // The network's events reach the script in a frame, so one has to run before the time scale
    // can be read as 0.
    a.h.Frames(1);
    EXPECT_EQ(a.scene().timeScale, 0.0f);
    // A failed load while it is open: its 5 s retry does not run on frozen time.
    a.net().options().fillRate = 0;
    a.ads->RequestInterstitial();
    const int loads = a.Loads(AdPlacement::Interstitial);
    const double t = a.scene().time();
    // At 60 frames a second this is 10 s of real time, twice the retry's wait, so a retry counting
    // real time would have loaded by now.
    a.h.Frames(600);
    EXPECT_EQ(a.scene().time(), t);
    EXPECT_EQ(a.Loads(AdPlacement::Interstitial), loads);
    EXPECT_FALSE(a.ads->genelBoolInter) << "the retry is pending";

    // Filling is switched back on before the close, because the close itself asks for the load
    // that the last check wants to show.
    a.net().options().fillRate = 1;
    ASSERT_TRUE(a.net().Resolve(fx::AdOutcome::Close));
    a.h.Frames(1);
    EXPECT_EQ(a.scene().timeScale, 1.0f);
    // Exactly one more load: the pending retry's 5 s only begin to run again in this frame, so it
    // cannot add a second one.
    EXPECT_EQ(a.Loads(AdPlacement::Interstitial), loads + 1) << "a close loads a new one";
    EXPECT_TRUE(a.net().IsLoaded(AdPlacement::Interstitial));
    a.ads->ShowInterstitial();
    EXPECT_EQ(a.net().showing(), std::optional(AdPlacement::Interstitial)) << "the next one shows";
}

// Counts frames between loads to show that failures do not stack up retries, although two extra
// requests are made by hand.
TEST(AdMobScript, FailingInterstitialIsRetriedEveryFiveSecondsOneRetryAtATime) {
    Ads a(0.0);
    EXPECT_EQ(a.Loads(AdPlacement::Interstitial), 1);
    a.h.Frames(30);
    // Two more failures while the retry is pending are dropped.
    a.ads->RequestInterstitial();
    a.ads->RequestInterstitial();
    // One load from the start plus the two asked for here. Only 31 frames have run, far from the
    // 300 a retry waits, so no retry is among them.
    EXPECT_EQ(a.Loads(AdPlacement::Interstitial), 3);
    // The frames (from the start) at which each retry's load went out.
    std::vector<int> at;
    int seen = a.Loads(AdPlacement::Interstitial);
    // The count starts at 32 because the constructor ran one frame and the line above ran 30. The
    // 960 frames cover retries near frames 302, 603 and 904; a fourth, near 1205, falls outside.
    for (int frame = 32; frame < 32 + 60 * 16; ++frame) {
        a.h.Frames(1);
        const int n = a.Loads(AdPlacement::Interstitial);
        // If each failure had scheduled its own retry, the three failures at the start would bring
        // several loads close together.
        EXPECT_LE(n - seen, 1) << "two loads in one frame at frame " << frame;
        if (n != seen) at.push_back(frame);
        seen = n;
    }
    ASSERT_EQ(at.size(), 3u);
    // The first failure answers in frame 2; each retry waits 5 s and its failure one frame more.
    EXPECT_NEAR(at[0], 2 + 300, 2);
    // A gap is 300 frames of waiting plus the one in which the failure is answered.
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_NEAR(at[i] - at[i - 1], 301, 1);
}

// --- rewarded placements ---

struct Rewarded {
    const char* name;
    // Pointers to members let one test body run for every placement: `(a.ads->*c.show)()` presses
    // the button and `a.ads->*c.slot` reads the matching field.
    void (AdMobScript::*show)();
    AdPlacement placement;
    int AdMobScript::*slot;
    // The curve with which the notice grows when this placement has no advert.
    fx::Ease ease;
};

// The placements that answer a missing advert with the notice. The upgrade placement is left out
// because it shows no notice and does not reload, and has its own test.
const Rewarded kWithNotice[] = {
    {"Skip", &AdMobScript::ShowSkip, AdPlacement::RewardedSkip, &AdMobScript::rewardedAdSkip,
     fx::Ease::InBounce},
    {"Quadra", &AdMobScript::ShowQuadra, AdPlacement::RewardedQuadra, &AdMobScript::rewardedAdQuadra,
     fx::Ease::InBounce},
    {"Cloth", &AdMobScript::ShowCloth, AdPlacement::RewardedCloth, &AdMobScript::rewardedAdCloth,
     fx::Ease::OutCubic},
};

TEST(AdMobScript, LoadedRewardedAdvertIsShownAndReplacedByAFreshLoad) {
    for (const Rewarded& c : kWithNotice) {
        SCOPED_TRACE(c.name);
        Ads a;
        (a.ads->*c.show)();
        EXPECT_EQ(a.net().showing(), std::optional(c.placement));
        EXPECT_EQ(a.Loads(c.placement), 2) << "reloaded right after asking to show";
        EXPECT_EQ(a.ads->*c.slot, 2);
        // No frame has run since the press. Loads on the local network are answered without delay,
        // so the replacement is ready while the first advert is still showing.
        EXPECT_TRUE(a.net().IsLoaded(c.placement));
        // 20 frames are 0.33 s, longer than the notice's 0.3 s growth, so a notice started by
        // mistake would be at full size here.
        a.h.Frames(20);
        EXPECT_EQ(a.notice->localScale(), fx::Vec3(0)) << "no notice";
        EXPECT_EQ(a.scene().timeScale, 1.0f) << "a rewarded advert does not stop the game";
        EXPECT_EQ(a.scene().counters().ads[std::string("Show") + c.name], 1);
    }
}

TEST(AdMobScript, RewardedAdvertNotLoadedPopsTheNoticeWithItsEaseAndReloads) {
    for (const Rewarded& c : kWithNotice) {
        SCOPED_TRACE(c.name);
        Ads a(0.0);
        ASSERT_NE(a.notice, nullptr);
        (a.ads->*c.show)();
        EXPECT_FALSE(a.net().showing());
        EXPECT_EQ(a.Loads(c.placement), 2);
        EXPECT_EQ(a.ads->*c.slot, 2);
        EXPECT_EQ(a.notice->localScale(), fx::Vec3(0));
        a.h.Frames(9); // half of the 0.3 s growth
        // With the usual formulas InBounce is about 0.23 at the halfway point and OutCubic 0.875,
        // so a tolerance of 0.08 still tells the two curves apart.
        EXPECT_NEAR(a.notice->localScale().x, fx::Evaluate(c.ease, 0.5f), 0.08f);
        (a.ads->*c.show)(); // a second press starts again from nothing and loads again
        EXPECT_EQ(a.notice->localScale(), fx::Vec3(0));
        EXPECT_EQ(a.Loads(c.placement), 3);
        a.h.Frames(19); // past 0.3 s: up
        EXPECT_EQ(a.notice->localScale(), fx::Vec3(1));
        // This also shows that the second press cancelled the first. The first notice would have
        // gone after 0.3 s of growth and 0.4 s of standing, 42 frames after its press and so 33
        // after the second; this check is at 39.
        a.h.Frames(20); // 0.33 s up: still there
        EXPECT_EQ(a.notice->localScale(), fx::Vec3(1));
        // Frame 45 from the second press, just past the 42 frames of its own growth and standing
        // time.
        a.h.Frames(6); // 0.4 s up: gone
        EXPECT_EQ(a.notice->localScale(), fx::Vec3(0));
    }
}

TEST(AdMobScript, UpgradeAdvertShowsOnlyWhenLoadedAndNeverReloadsItself) {
    struct Case {
        double fill;
        bool shown;
    };
    for (const Case& c : {Case{1.0, true}, Case{0.0, false}}) {
        SCOPED_TRACE(c.fill);
        Ads a(c.fill);
        EXPECT_EQ(a.ads->UpgradeLoaded(), c.shown);
        a.ads->ShowUpgrade();
        EXPECT_EQ(a.net().showing() == std::optional(AdPlacement::RewardedUpgrade), c.shown);
        // Still the load from the start: neither showing the advert nor finding none asks for
        // another.
        EXPECT_EQ(a.Loads(AdPlacement::RewardedUpgrade), 1);
        EXPECT_EQ(a.ads->rewardedAdUpgrade, 1);
        a.h.Frames(20);
        EXPECT_EQ(a.notice->localScale(), fx::Vec3(0)) << "never a notice";
    }
    Ads a;
    a.ads->RequestRewardedUpgrade(); // the castle blast renews it
    EXPECT_EQ(a.Loads(AdPlacement::RewardedUpgrade), 2);
    EXPECT_EQ(a.ads->rewardedAdUpgrade, 2);
}

/// Shows the placement, earns its reward and runs up to `frames` frames after the event arrived.
void EarnReward(Ads& a, void (AdMobScript::*show)(), int frames) {
    (a.ads->*show)();
    // A failed ASSERT leaves only this helper, and the calling test goes on. It also needs the
    // helper to return void.
    ASSERT_TRUE(a.net().showing());
    ASSERT_TRUE(a.net().Resolve(fx::AdOutcome::Reward));
    a.h.Frames(1 + frames); // the event comes at the start of the next frame
}

TEST(AdMobScript, RewardsArePaidOnceATenthOfASecondAfterTheEvent) {
    struct Case {
        const char* name;
        void (AdMobScript::*show)();
        // Sets the starting values that the reward changes, before the advert is shown.
        std::function<void(Ads&)> before;
        // Called with `paid` false before the delay is over and twice with true after it, so it
        // must hold for both states without changing anything.
        std::function<void(Ads&, bool paid)> check;
    };
    const Case cases[] = {
        {"Skip", &AdMobScript::ShowSkip, [](Ads&) {},
         [](Ads& a, bool paid) {
             EXPECT_EQ(a.gs->baseLevel, paid ? 2 : 1);
             EXPECT_EQ(a.gs->castleLevel, paid ? 1 : 0);
             // The defaults equal a new game's values, so the unpaid check passes whether or not
             // the keys have been saved yet.
             EXPECT_EQ(a.prefs().GetInt("baseLevel", 1), a.gs->baseLevel);
             EXPECT_EQ(a.prefs().GetInt("castleLevel", 0), a.gs->castleLevel);
             EXPECT_EQ(a.gs->skipped, paid);
         }},
        {"Quadra", &AdMobScript::ShowQuadra,
         [](Ads& a) {
             a.gs->myCoin = 100;
             // The reward is read from this label: 100 coins plus the 1234 shown make 1334.
             a.gs->claimText->Get<fx::UIElement>()->SetText("1234");
         },
         [](Ads& a, bool paid) {
             EXPECT_EQ(a.gs->myCoin, paid ? 1334 : 100);
             EXPECT_EQ(a.scene().counters().sounds["rewardCloth"], paid ? 1 : 0);
             if (paid) {
                 EXPECT_EQ(a.prefs().GetInt("myCoin"), 1334);
                 EXPECT_EQ(a.Text(a.gs->myCoinText), "1334");
             }
         }},
        {"Upgrade", &AdMobScript::ShowUpgrade,
         [](Ads& a) {
             a.gs->myCoin = 7;
             a.ch->attackSpeed = 3;
         },
         [](Ads& a, bool paid) {
             EXPECT_EQ(a.ch->attackSpeed, paid ? 4.0f : 3.0f);
             EXPECT_EQ(a.gs->myCoin, 7) << "free";
             if (paid) {
                 EXPECT_EQ(a.prefs().GetFloat("attackSpeed"), 4.0f);
                 // The label counts from one, so an attack speed of 4 reads "Level 5". The price
                 // beside it, 1000, is 200 times that level.
                 EXPECT_EQ(a.Text(a.gs->attackSpeedText), "Level 5");
                 EXPECT_EQ(a.Text(a.gs->attackSpeedPrice), "1000");
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ads a;
        c.before(a);
        EarnReward(a, c.show, 5); // 0.083 s after the event
        c.check(a, false);
        a.h.Frames(2); // 0.117 s
        c.check(a, true);
        // Half a second more. A second payment would show here, for example as an attack speed of
        // 5 instead of 4.
        a.h.Frames(30);
        c.check(a, true); // paid once
    }
}

TEST(AdMobScript, UpgradeRewardToTheTopLevelReadsMax) {
    Ads a;
    // One step below the top, so the single reward reaches it: 74 becomes 75, shown as 76, and 200
    // times 76 is the 15200 expected below.
    a.ch->attackSpeed = 74;
    EarnReward(a, &AdMobScript::ShowUpgrade, 7);
    EXPECT_EQ(a.ch->attackSpeed, 75.0f);
    EXPECT_EQ(a.Text(a.gs->attackSpeedText), "MAX 76");
    EXPECT_EQ(a.Text(a.gs->attackSpeedPrice), "15200");
}

// The parts of one wearable item that the cloth test checks. The scene owns all three; this only
// points at them.
struct Item {
    ClothController* c;
    fx::GameObject* go;
    fx::GameObject* button;
};

// Builds an item with its own object and button. `cloth` tells an outfit from hair, and `worn`
// sets both the object and the button's mark so that they agree from the start.
Item MakeItem(fx::Scene& s, const std::string& name, bool cloth, bool owned, bool worn) {
    fx::GameObject* o = s.CreateObject(name);
    auto& c = o->AddBehaviour<ClothController>();
    c.cloth = cloth;
    fx::GameObject* go = s.CreateObject(name + "GO");
    fx::GameObject* button = s.CreateObject(name + "Button");
    // The order matters: the test reads "owned" as the button's child 0 and "worn" as child 1.
    s.CreateObject("owned", button)->SetActive(owned);
    s.CreateObject("worn", button)->SetActive(worn);
    go->SetActive(worn);
    c.GO = fx::Obj(go);
    c.button = fx::Obj(button);
    return {&c, go, button};
}

TEST(AdMobScript, ClothRewardGivesTheNextItemAndWearsItInsteadOfTheSameKind) {
    Ads a;
    fx::Scene& s = a.scene();
    Item oldCloth = MakeItem(s, "oldCloth", true, true, true);
    Item hair = MakeItem(s, "hair", false, true, true);
    Item newCloth = MakeItem(s, "newCloth", true, false, false);
    a.gs->allCloths = {oldCloth.c, hair.c, newCloth.c};
    a.gs->myCloths = {oldCloth.c, hair.c};
    // Points at `newCloth` in `allCloths`, the item the reward is to give; after the grant the
    // index moves on to 3.
    a.gs->clothIndex = 2;
    // Not zero, so that the reset to 0 can be seen.
    a.gs->degree = 5;
    EarnReward(a, &AdMobScript::ShowCloth, 5);
    EXPECT_EQ(a.gs->myCloths.size(), 2u) << "not before 0.1 s";
    a.h.Frames(2);
    ASSERT_EQ(a.gs->myCloths.size(), 3u);
    EXPECT_EQ(a.gs->myCloths[2].get(), newCloth.c);
    EXPECT_TRUE(a.ads->cloth);
    EXPECT_FALSE(oldCloth.go->activeSelf()) << "the old outfit comes off";
    EXPECT_TRUE(oldCloth.button->child(0)->activeSelf()) << "still owned";
    EXPECT_FALSE(oldCloth.button->child(1)->activeSelf());
    EXPECT_TRUE(hair.go->activeSelf()) << "the hair stays";
    EXPECT_TRUE(hair.button->child(1)->activeSelf());
    EXPECT_TRUE(newCloth.go->activeSelf());
    EXPECT_TRUE(newCloth.button->child(0)->activeSelf());
    EXPECT_TRUE(newCloth.button->child(1)->activeSelf());
    EXPECT_EQ(a.gs->equipIndexCloth, 2);
    EXPECT_EQ(a.prefs().GetInt("equipedCloth", -1), 2);
    EXPECT_EQ(a.gs->clothIndex, 3);
    EXPECT_EQ(a.gs->degree, 0);
    EXPECT_EQ(a.prefs().GetInt("clothIndex"), 3);
    // The default of 9 differs from the expected value, so a key that was never saved fails the
    // check.
    EXPECT_EQ(a.prefs().GetInt("degree", 9), 0);
}

TEST(AdMobScript, ClothRewardWithNoItemAtTheIndexGrantsNothingAndDoesNotCrash) {
    // 0 is the first index past the end and 7 lies well beyond it.
    for (int past : {0, 7, -100}) {
        SCOPED_TRACE(past);
        Ads a;
        const int index = static_cast<int>(a.gs->allCloths.size()) + past; // -100: a negative index
        a.gs->clothIndex = index;
        const size_t owned = a.gs->myCloths.size();
        // 7 frames are 0.117 s, past the payment delay, so the grant has been tried by the time
        // the checks run.
        EarnReward(a, &AdMobScript::ShowCloth, 7);
        EXPECT_EQ(a.gs->myCloths.size(), owned);
        EXPECT_EQ(a.gs->clothIndex, index);
    }
}

TEST(AdMobScript, ClosedOrFailedRewardedAdvertPaysNothing) {
    for (fx::AdOutcome outcome : {fx::AdOutcome::Close, fx::AdOutcome::Fail}) {
        Ads a;
        a.ch->attackSpeed = 3;
        a.ads->ShowUpgrade();
        ASSERT_TRUE(a.net().Resolve(outcome));
        // Half a second, well past the 0.1 s after which an earned reward would have been paid.
        a.h.Frames(30);
        EXPECT_EQ(a.ch->attackSpeed, 3.0f);
    }
}

TEST(AdMobScript, DisableBannerWithNoBannerChangesNothing) {
    Ads a;
    a.ads->DisableBanner();
    EXPECT_EQ(a.ads->bannerView, 0);
    EXPECT_FALSE(a.net().bannerVisible());
    EXPECT_EQ(a.scene().counters().ads["DisableBanner"], 1);
}

} // namespace

namespace {

TEST(AdMobScript, InterstitialThatOpensThenFailsToShowLetsTheGameAndTheRetryGoOn) {
    // The retry on castle 2 asks for an interstitial and rebuilds the castle 0.1 s later. The
    // advert opens (the game stops), then fails to show: time runs again, the rebuild happens and
    // a fresh interstitial loads.
    Ads a;
    a.gs->baseLevel = 2;
    // Taken as a starting point, because booting the game may already have played this sound.
    const int pops = a.scene().counters().sounds["pop"];
    a.gs->RetryButton();
    ASSERT_EQ(a.net().showing(), std::optional(AdPlacement::Interstitial));
    a.h.Frames(1);
    EXPECT_EQ(a.scene().timeScale, 0.0f);
    // A second of real time, ten times the rebuild's 0.1 s delay.
    a.h.Frames(60);
    EXPECT_EQ(a.scene().counters().sounds["pop"], pops) << "the rebuild waits on frozen time";
    // Counted just before the failure, so that the extra load below can only come from it.
    const int loads = a.Loads(AdPlacement::Interstitial);
    ASSERT_TRUE(a.net().Resolve(fx::AdOutcome::Fail));
    a.h.Frames(1);
    EXPECT_EQ(a.scene().timeScale, 1.0f);
    EXPECT_EQ(a.Loads(AdPlacement::Interstitial), loads + 1);
    // The frame before this one set time running again; 7 more are 0.117 s, enough for the
    // rebuild's full delay.
    a.h.Frames(7);
    EXPECT_EQ(a.scene().counters().sounds["pop"], pops + 1) << "the retry's rebuild ran";
    a.ads->ShowInterstitial();
    EXPECT_EQ(a.net().showing(), std::optional(AdPlacement::Interstitial)) << "the next one shows";
}

TEST(AdMobScript, AdsComeUpBeforeTheServicesCheckCompletes) {
    // Creation starts the social network and the check; the first frame starts the ad network and
    // its loads; only the frame after delivers the check, which switches analytics on and fetches.
    fxtest::GameHarness h;
    // A reference to the live counters, so later reads see what the frames have added.
    auto& c = h.scene().counters().services;
    EXPECT_EQ(c["Social.Init"], 1);
    EXPECT_EQ(c["Ads.Initialize"], 0);
    h.Frames(1);
    EXPECT_EQ(c["Ads.Initialize"], 1);
    EXPECT_EQ(c["Ads.Load.Interstitial"], 1);
    EXPECT_EQ(c["Social.AppLaunch"], 1);
    EXPECT_EQ(c["RemoteConfig.Fetch"], 0);
    auto* analytics = static_cast<fx::LocalAnalytics*>(h.scene().platform().analytics);
    EXPECT_FALSE(analytics->collectionEnabled());
    h.Frames(1);
    EXPECT_EQ(c["RemoteConfig.Fetch"], 1);
    EXPECT_TRUE(analytics->collectionEnabled());
    const std::vector<std::string> log = h.scene().log().Recent();
    EXPECT_NE(std::find(log.begin(), log.end(), "Adapter: LocalAds is initialized."), log.end());
}

} // namespace
