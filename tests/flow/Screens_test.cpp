// The screens on the real content, tapped as a player taps them: the settings and wardrobe panels
// hold every tap while they are open, the counters and the castle number come back whatever
// screen led to a build, SKIP is offered where skipping makes sense, and the start screen's hand
// hint, the NO ADS button, the safe-area fit and the one-time power-up cards.
#include "game/character/HandTranslate.h"
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/services/LocalAds.h"
#include "platform/ui/UIElement.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Screens {
    fxtest::GameHarness h;
    GameSetup* gs = nullptr;
    MyCharacterController* ch = nullptr;

    Screens() {
        gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        ch = h.Find("Character")->GetBehaviour<MyCharacterController>();
        h.Frames(70); // the first second refuses the starting tap
    }
    fx::Vec4 Rect(const std::string& name) {
        fx::GameObject* o = h.FindAny(name);
        return o ? fx::ScreenRect(h.scene(), *o) : fx::Vec4(0);
    }
    fx::Vec2 Centre(const std::string& name) {
        fx::Vec4 r = Rect(name);
        return {r.x + r.z / 2, r.y + r.w / 2};
    }
    bool Shown(const std::string& name) {
        fx::GameObject* o = h.FindAny(name);
        return o && o->activeInHierarchy() && o->localScale().x > 0.5f;
    }
    std::string Text(const std::string& name) {
        fx::GameObject* o = h.FindAny(name);
        return o && o->Get<fx::UIElement>() ? o->Get<fx::UIElement>()->text.text : "<none>";
    }
    template <class F> bool RunUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            h.Frames(1);
        }
        return done();
    }
    /// The starting tap on the open track, below the shop.
    void StartRun() {
        h.Tap(270, 930);
        h.Frames(2);
        ASSERT_TRUE(gs->gameStarted);
    }
    int Ads(const char* call) { return h.scene().counters().ads[call]; }
};

bool Overlap(fx::Vec4 a, fx::Vec4 b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

bool IsAncestor(const fx::GameObject* a, const fx::GameObject* o) {
    for (; o; o = o->parent())
        if (o == a) return true;
    return false;
}

// --- the modal panels ---

struct PanelCase {
    const char* name;
    const char* opener; // the button that opens it
    const char* panel;  // the object shown while it is open
    const char* back;   // its BACK button
    const char* other;  // another start-screen button that stays under the panel
};

const PanelCase kPanels[] = {
    {"settings", "settingsButton", "settings", "settingsBack", "openClothGO"},
    {"wardrobe", "openClothGO", "myClothsGO", "backButton", "settingsButton"},
};

TEST(Screens, AnOpenPanelHoldsEveryTapUntilItsBackButtonClosesIt) {
    for (const PanelCase& c : kPanels) {
        SCOPED_TRACE(c.name);
        Screens s;
        s.gs->myCoin = 5000; // enough for the first attack-speed level (200)
        // The points a player could tap beside the panel, taken on the start screen before it opens.
        const fx::Vec2 shop = s.Centre("attackSpeedButton");
        const fx::Vec2 other = s.Centre(c.other);
        const fx::Vec2 track{270, 930};
        s.h.Press(c.opener);
        ASSERT_TRUE(s.Shown(c.panel));

        for (fx::Vec2 p : {shop, other, track}) {
            SCOPED_TRACE(testing::Message() << "tap at " << p.x << "," << p.y);
            s.h.Tap(p.x, p.y);
            s.h.Frames(2);
            EXPECT_FALSE(s.gs->gameStarted) << "the run did not start";
            EXPECT_TRUE(s.gs->canStart);
            EXPECT_EQ(s.gs->myCoin, 5000) << "nothing was bought";
            EXPECT_FLOAT_EQ(s.ch->attackSpeed, 0.0f);
            EXPECT_TRUE(s.Shown(c.panel)) << "the panel stays open";
        }
        EXPECT_FALSE(s.Shown(c.name == std::string("settings") ? "myClothsGO" : "settings"))
            << "the other panel did not open under it";

        // BACK lies on the panel, over no other button of the screen.
        fx::GameObject* back = s.h.Find(c.back);
        ASSERT_NE(back, nullptr);
        const fx::Vec4 br = fx::ScreenRect(s.h.scene(), *back);
        for (const fx::LaidElement& le : fx::LayoutAll(s.h.scene())) {
            const auto* e = le.object->Get<fx::UIElement>();
            if (!e->isButton || IsAncestor(le.object, back) || IsAncestor(back, le.object)) continue;
            EXPECT_FALSE(Overlap(br, le.rect)) << c.back << " overlaps " << le.object->name();
        }

        s.h.Press(c.back);
        EXPECT_FALSE(s.Shown(c.panel));
        EXPECT_TRUE(s.Shown("eggCounter"));
        EXPECT_TRUE(s.Shown("levelShower"));
        EXPECT_TRUE(s.Shown("settingsButton"));
        // Closed, the screen takes taps again: the shop sells, the track starts the run.
        s.h.Tap(shop.x, shop.y);
        EXPECT_FLOAT_EQ(s.ch->attackSpeed, 1.0f);
        s.StartRun();
    }
}

TEST(Screens, EveryBuildShowsTheCountersAndTheCastleNumberWithNoPanelOpen) {
    Screens s;
    const fx::Vec2 gear = s.Centre("settingsButton");
    s.h.Press("openClothGO");
    ASSERT_FALSE(s.Shown("eggCounter"));
    ASSERT_FALSE(s.Shown("levelShower"));
    s.h.Tap(gear.x, gear.y); // where the settings button was: the wardrobe holds the tap
    EXPECT_FALSE(s.Shown("settings"));
    // A build while the wardrobe is up (an advert's reward builds the next level at any time).
    s.gs->GenerateWorld();
    s.h.Frames(2);
    EXPECT_TRUE(s.Shown("eggCounter"));
    EXPECT_TRUE(s.Shown("levelShower"));
    EXPECT_FALSE(s.Shown("myClothsGO"));
    EXPECT_FALSE(s.Shown("backButton"));
    EXPECT_TRUE(s.Shown("openClothGO"));
    s.StartRun();
}

TEST(Screens, TheWinShowsThisCastlesResultWithoutTheNextCastlesNumberAndWithoutSkip) {
    Screens s;
    s.StartRun();
    s.ch->bombCount = 20; // enough eggs to clear castle 1
    ASSERT_TRUE(s.RunUntil([&] { return s.Shown("gameFinishObj") || s.Shown("failScreen"); }, 60.0));
    ASSERT_TRUE(s.ch->gameWon);
    EXPECT_EQ(s.gs->baseLevel, 2);
    EXPECT_EQ(s.Text("resultText"), "AWESOME!");
    EXPECT_FALSE(s.Shown("levelShower")) << "\"Castle 2\" is not up with castle 1's result";
    EXPECT_FALSE(s.Shown("skipButton"));
    EXPECT_FALSE(s.Shown("failSkipButton"));
    ASSERT_TRUE(s.RunUntil([&] { return s.Shown("claimNonVideoObj"); }, 3.0));
    s.gs->allCloths.clear(); // no wardrobe reward in between: the claim builds the next castle
    s.h.Press("claimNonVideoObj");
    s.h.Frames(10);
    EXPECT_TRUE(s.gs->canStart);
    EXPECT_TRUE(s.Shown("levelShower"));
    EXPECT_EQ(s.Text("levelText"), "Castle 2");
    EXPECT_TRUE(s.Shown("eggCounter"));
}

struct SkipCase {
    const char* name;
    std::function<void(Screens&)> lose; // ends the run, after the starting tap
    const char* screen;
    const char* skip;
};

TEST(Screens, SkipIsOfferedOnTheFailAndNotClearedScreensAndPaysWithItsAdvert) {
    const SkipCase cases[] = {
        {"fail: out of eggs", [](Screens& s) { s.ch->Count(-(s.ch->bombCount + 1), true, false); }, "failScreen",
         "failSkipButton"},
        {"castle not cleared",
         [](Screens& s) {
             s.ch->bombCount = 20;
             s.gs->castleEnemyCount += 100; // more castle enemies than the castle holds
         },
         "gameFinishObj", "skipButton"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screens s;
        s.StartRun();
        c.lose(s);
        ASSERT_TRUE(s.RunUntil([&] { return s.Shown("gameFinishObj") || s.Shown("failScreen"); }, 60.0));
        s.h.Frames(20); // the screen's pop-up tween
        ASSERT_TRUE(s.Shown(c.screen));
        EXPECT_FALSE(s.ch->gameWon);
        EXPECT_EQ(s.gs->baseLevel, 1);
        EXPECT_FALSE(s.Shown("levelShower"));
        ASSERT_TRUE(s.Shown(c.skip));
        EXPECT_FALSE(s.Shown(std::string(c.skip) == "skipButton" ? "failSkipButton" : "skipButton"));
        s.h.Press(c.skip);
        s.h.Frames(2);
        EXPECT_EQ(s.Ads("ShowSkip"), 1);
        EXPECT_EQ(s.gs->baseLevel, 1) << "nothing before the advert pays";
        ASSERT_TRUE(s.h.host().ads().Resolve(fx::AdOutcome::Reward));
        s.h.Frames(12);
        EXPECT_EQ(s.gs->baseLevel, 2) << "skipped to the next castle";
        EXPECT_EQ(s.gs->castleLevel, 1);
        EXPECT_TRUE(s.gs->canStart);
        EXPECT_FALSE(s.Shown(c.screen));
        EXPECT_TRUE(s.Shown("levelShower"));
        EXPECT_EQ(s.Text("levelText"), "Castle 2");
    }
}

// --- the start screen's other pieces ---

TEST(Screens, TheHandHintSwingsOnTheStartScreenAndGoesWithTheStartingTap) {
    Screens s;
    fx::GameObject* hand = nullptr;
    for (fx::GameObject* o : s.h.scene().AllObjects())
        if (o->GetBehaviour<HandTranslate>() && o->activeInHierarchy()) hand = o;
    ASSERT_NE(hand, nullptr) << "a HandTranslate on the start screen";
    ASSERT_NE(hand->Get<fx::UIElement>(), nullptr);
    // 70 frames into its first 2 s swing to x = 60.
    const float x = hand->Get<fx::UIElement>()->anchoredPosition.x;
    EXPECT_GT(x, 20.0f);
    EXPECT_LT(x, 60.0f);
    s.h.Frames(150); // past the turn at 2 s: on the way back to -45
    EXPECT_LT(hand->Get<fx::UIElement>()->anchoredPosition.x, 60.0f);
    s.StartRun();
    EXPECT_FALSE(hand->activeInHierarchy());
}

TEST(Screens, NoAdsInTheSettingsPanelRemovesTheAdverts) {
    Screens s;
    s.h.Press("settingsButton");
    s.h.Press("noAds");
    EXPECT_TRUE(s.gs->adsRemoved);
    EXPECT_EQ(s.Ads("DisableBanner"), 1);
}

TEST(Screens, TheUiRootFitsTheSafeArea) {
    fxtest::GameHarness h;
    fx::Scene& sc = h.scene();
    auto rect = [&](const char* name) { return fx::ScreenRect(sc, *h.FindAny(name)); };
    const fx::Vec4 counter = rect("eggCounter"), shop = rect("allUpgrades");
    // A 60-pixel notch at the top of a 540x960 screen (the safe area's origin is bottom left).
    sc.safeArea = fx::Vec4(0, 0, 540, 900);
    h.Frames(1);
    EXPECT_FLOAT_EQ(rect("eggCounter").y, counter.y + 60) << "the top bar moves below the notch";
    EXPECT_FLOAT_EQ(rect("allUpgrades").y, shop.y) << "the shop, anchored at the bottom, stays";
}

TEST(Screens, PowerUpCardsReadAsOneTimeBuysUntilBought) {
    Screens s;
    for (const char* name : {"upgradeEggText", "upgradeGunText"}) {
        EXPECT_EQ(s.Text(name).find("Level"), std::string::npos) << name << ": " << s.Text(name);
        EXPECT_EQ(s.Text(name), "ONE-TIME");
    }
    s.gs->myCoin = 500001;
    s.h.Press("upgradeEggButton");
    EXPECT_EQ(s.Text("upgradeEggText"), "+2 Egg, 15s");
    EXPECT_EQ(s.Text("upgradeEggPrice"), "MAX");
    EXPECT_EQ(s.Text("upgradeGunText"), "ONE-TIME");
}

} // namespace
