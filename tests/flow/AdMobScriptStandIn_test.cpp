// The advertising stand-in: nothing is ever loaded, so Skip, Quadra and Cloth pop up the
// not-ready notice (restarting it on a second press) and every call is counted.
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(AdMobScriptStandIn, NotReadyNoticePopsUpAndGoesAgain) {
    fxtest::GameHarness h;
    h.Frames(1);
    auto* ads = h.Find("AdMobScript")->GetBehaviour<AdMobScript>();
    fx::GameObject* notice = h.FindAny("adNotReady");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(ads->UpgradeLoaded());
    struct Case {
        void (AdMobScript::*show)();
        const char* name;
    };
    for (const Case& c :
         {Case{&AdMobScript::ShowSkip, "ShowSkip"}, Case{&AdMobScript::ShowQuadra, "ShowQuadra"},
          Case{&AdMobScript::ShowCloth, "ShowCloth"}}) {
        SCOPED_TRACE(c.name);
        (ads->*c.show)();
        EXPECT_EQ(notice->localScale(), fx::Vec3(0));
        h.Frames(12);     // 0.2 s: growing
        (ads->*c.show)(); // a second press starts it again from nothing
        EXPECT_EQ(notice->localScale(), fx::Vec3(0));
        h.Frames(19); // past 0.3 s: fully up
        EXPECT_EQ(notice->localScale(), fx::Vec3(1));
        h.Frames(20); // 0.33 s later: still up
        EXPECT_EQ(notice->localScale(), fx::Vec3(1));
        h.Frames(6); // 0.4 s after it was up: gone
        EXPECT_EQ(notice->localScale(), fx::Vec3(0));
        EXPECT_EQ(h.scene().counters().ads[c.name], 2);
    }
    // The upgrade placement shows no notice when it is not loaded.
    ads->ShowUpgrade();
    h.Frames(20);
    EXPECT_EQ(notice->localScale(), fx::Vec3(0));
    EXPECT_EQ(h.scene().counters().ads["ShowUpgrade"], 1);
}

} // namespace
