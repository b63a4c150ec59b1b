// The upgrade shop: prices, caps and texts of the five buttons, the strict "more coins than the
// price" rule, what each press stores, the advert offer for attack speed, and the hint arrows.
#include "game/services/AdMobScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Tween.h"
#include "platform/ui/UIElement.h"
#include "tests/flow/LevelFixture.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Exercises the upgrade shop by calling GameSetup's handlers on a small scene, then buys through
// the real content screen in one scenario. ShopFixture puts its own objects into the handles that
// GameSetup writes to, so a test sets coins and levels, presses once, and reads the result from
// texts, stored keys and the scene's sound, haptic and advert counters. UpgradeHintArrows is the
// other entry point: it turns the same coins and levels into arrows, greyed cards and the advert
// offer. ShopLook adds a card around the texts of each upgrade for the tests of that look.
// Counters and keys build up within one test, so loops that check them per case must reset them.
enum class Button { Speed, Eggs, Area, EggPowerUp, GunPowerUp };

/// The level fixture plus the shop's texts, hint arrows, sounds and the advert controller.
class ShopFixture : public flowtest::LevelFixture {
  protected:
    // The base set-up has to run first, because everything here writes through gs and ch and
    // creates its objects in the base's scene.
    void SetUp() override {
        LevelFixture::SetUp();
        // The press cases expect one haptic beside each purchase or refusal sound, so vibration is
        // switched on for the whole fixture.
        gs->playVibration = true;
        for (auto [field, name] :
             std::vector<std::pair<fx::Obj*, const char*>>{{&gs->attackSpeedPrice, "attackSpeedPrice"},
                                                           {&gs->startBombCountPrice, "startBombCountPrice"},
                                                           {&gs->areaEffectPrice, "areaEffectPrice"},
                                                           {&gs->upgradeEggPrice, "upgradeEggPrice"},
                                                           {&gs->upgradeGunPrice, "upgradeGunPrice"},
                                                           {&gs->attackSpeedText, "attackSpeedText"},
                                                           {&gs->startBombCountText, "startBombCountText"},
                                                           {&gs->areaEffectText, "areaEffectText"},
                                                           {&gs->upgradeEggText, "upgradeEggText"},
                                                           {&gs->upgradeGunText, "upgradeGunText"},
                                                           {&gs->myCoinText, "myCoinText"}}) {
            // Each object is named after the GameSetup field it fills. A new price or level text
            // used by a handler needs an entry in the list above as well.
            fx::GameObject* o = scene.CreateObject(name);
            o->Add<fx::UIElement>().SetText("-"); // "-": never written by the press
            *field = o->handle();
        }
        for (auto [field, name] :
             std::vector<std::pair<fx::Obj*, const char*>>{{&gs->upgradeAttackSpeed, "speed"},
                                                           {&gs->upgradeSize, "eggs"},
                                                           {&gs->upgradeAreaEffect, "area"},
                                                           {&gs->upgradeEgg, "egg"},
                                                           {&gs->upgradeGun, "gun"}}) {
            fx::GameObject* o = scene.CreateObject(name);
            o->Add<fx::UIElement>();
            // Arrows start hidden, so a name in ShownArrows means that the code under test, or the
            // case's own "before" list, turned it on.
            o->SetActive(false);
            *field = o->handle();
            // The map keeps the address of the GameSetup field, not the object, so a lookup goes
            // through whatever handle the field holds at that moment.
            arrows[name] = field;
        }
        // Starting state of the attack-speed button: coin icon and price visible, video icon
        // hidden. The advert offer swaps the two sides.
        gs->attackSpeedDiamond = scene.CreateObject("attackSpeedDiamond")->handle();
        gs->attackSpeedVideo = scene.CreateObject("attackSpeedVideo")->handle();
        gs->attackSpeedVideo->SetActive(false);
        for (auto [field, name] :
             {std::pair{&gs->purchase, "purchase"}, std::pair{&gs->purchaseFail, "purchaseFail"}}) {
            fx::GameObject* o = scene.CreateObject(name);
            // The clip name equals the object name, and it is the key under which Sounds() later
            // finds the count, "purchase" or "purchaseFail".
            o->Add<fx::AudioSource>().clip = name;
            *field = o->handle();
        }
        fx::GameObject* ads = scene.CreateObject("AdMobScript");
        gs->admobScript = &ads->AddBehaviour<AdMobScript>();
        // The shop and the advert controller refer to each other, so both pointers are set by hand
        // here.
        gs->admobScript->gs = gs;
        // Upgrade resizes the area template: a buy of blast area shows on it.
        ch->area = scene.CreateTemplate("area")->handle();
    }

    // Calls the handler directly, with no tap, layout or hit test involved. ShopScenario covers
    // that route by pressing the content's buttons by name.
    void Press(Button b) {
        switch (b) {
        case Button::Speed:
            gs->IncreaseAttackSpeed();
            break;
        case Button::Eggs:
            gs->IncreaseBombStartCount();
            break;
        case Button::Area:
            gs->IncreaseAreaOfEffect();
            break;
        case Button::EggPowerUp:
            gs->IncreasePowerUpEgg();
            break;
        case Button::GunPowerUp:
            gs->IncreasePowerUpGun();
            break;
        }
    }
    // Dereferences without a check: the handle must be filled and its object must carry a
    // UIElement, which SetUp ensures for the eleven texts.
    std::string Text(const fx::Obj& o) const { return o->Get<fx::UIElement>()->text.text; }
    // Counts since the scene was made or its counters were last reset. A clip that was never
    // played reads 0, which the refusal and cap cases rely on.
    int Sounds(const std::string& clip) { return scene.counters().sounds[clip]; }
    int Haptics(const std::string& preset) { return scene.counters().haptics[preset]; }
    int Adverts(const std::string& call) { return scene.counters().ads[call]; }
    // Looks at each arrow's own active flag, not its parents'. The result is a set of the short
    // names, so comparisons don't depend on order.
    std::set<std::string> ShownArrows() const {
        std::set<std::string> out;
        for (const auto& [name, field] : arrows)
            if ((*field)->activeSelf()) out.insert(name);
        return out;
    }
    // A longer step gets through a delay in few frames: Frames(9, 0.1) passes 0.9 s in nine frames
    // instead of 54.
    void Frames(int n, double seconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            scene.Frame(seconds);
    }

    std::map<std::string, fx::Obj*> arrows;
};

// The input defaults describe a new player: speed and area 0, three eggs, nothing owned. The
// expected defaults mean "untouched", so a case names just what differs. levelAfter is the
// exception to watch: a refused egg press must state 3, since the default 0 would be wrong.
struct PressCase {
    const char* name;
    Button button;
    float attackSpeed = 0;
    int startBombCount = 3;
    float areaOfEffect = 0;
    bool owned = false; // the power-up under test is already bought
    int coins = 0;
    // --- expected ---
    int coinsAfter = 0;
    float levelAfter = 0;   // the character's value for the button (1/0 for a power-up)
    const char* text = "-"; // level or cap text; "-" untouched
    const char* price = "-";
    int bought = 0, refused = 0; // purchase / purchaseFail sounds, each with its haptic
    bool stored = true;          // the upgrade's key and "myCoin" are written
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name; without
// it a failure would show the struct as raw bytes.
void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest builds a new fixture for each case, so sounds, haptics and stored keys start from
// nothing and the expected counts are those of a single press.
class ShopPress : public ShopFixture, public ::testing::WithParamInterface<PressCase> {};

// One press per case, on levels written straight into the character. No text is refreshed by that,
// so anything other than "-" afterwards was written by the press itself. Example: speed level 74
// costs 75 x 200 = 15000, so 15001 coins leave 1, and the price text moves on to 76 x 200 = 15200
// although level 75 is the cap.
TEST_P(ShopPress, PricesCapsTextsSoundsAndStore) {
    const PressCase& c = GetParam();
    ch->attackSpeed = c.attackSpeed;
    ch->startBombCount = c.startBombCount;
    ch->areaOfEffect = c.areaOfEffect;
    // Ownership is given just to the power-up under test; the other one stays unbought.
    ch->eggUpgrade = c.button == Button::EggPowerUp && c.owned;
    ch->gunUpgrade = c.button == Button::GunPowerUp && c.owned;
    gs->myCoin = c.coins;

    Press(c.button);

    EXPECT_EQ(gs->myCoin, c.coinsAfter);
    EXPECT_EQ(Sounds("purchase"), c.bought);
    EXPECT_EQ(Haptics("GeneralInGame.Collect"), c.bought);
    EXPECT_EQ(Sounds("purchaseFail"), c.refused);
    EXPECT_EQ(Haptics("GeneralInGame.LastSecondsVibration"), c.refused);
    // The coin counter is rewritten by a buy alone: 201 coins less 200 shows "1", while a refusal
    // or a press at the cap leaves the "-".
    EXPECT_EQ(Text(gs->myCoinText), c.bought ? std::to_string(c.coinsAfter) : "-");
    // No case here takes the advert path. The speed refusals are at level 0 and at the cap of 75;
    // the levels between, where a shortfall asks for an advert, have a test of their own below.
    EXPECT_FALSE(gs->stopToCheck);

    // The key, the character's value and the two texts of the button under test.
    struct Upgrade {
        std::string key;
        // A copy of the number, while the two texts are pointers to GameSetup's handles.
        float level;
        const fx::Obj* text;
        const fx::Obj* price;
    };
    // Must be built after the press, because the levels are copied at this point; built earlier,
    // it would compare the old level with levelAfter.
    const std::map<Button, Upgrade> upgrades = {
        {Button::Speed, {"attackSpeed", ch->attackSpeed, &gs->attackSpeedText, &gs->attackSpeedPrice}},
        {Button::Eggs,
         {"startBombCount", static_cast<float>(ch->startBombCount), &gs->startBombCountText,
          &gs->startBombCountPrice}},
        {Button::Area, {"areaOfEffect", ch->areaOfEffect, &gs->areaEffectText, &gs->areaEffectPrice}},
        {Button::EggPowerUp,
         {"startPowerUpEgg", ch->eggUpgrade ? 1.f : 0.f, &gs->upgradeEggText, &gs->upgradeEggPrice}},
        {Button::GunPowerUp,
         {"startPowerUpGun", ch->gunUpgrade ? 1.f : 0.f, &gs->upgradeGunText, &gs->upgradeGunPrice}},
    };
    const Upgrade& u = upgrades.at(c.button);
    const std::string& key = u.key;
    const float level = u.level;
    const fx::Obj* text = u.text;
    const fx::Obj* price = u.price;
    // The two power-ups are left out because these effects are expected of the three levelled
    // upgrades only.
    if (c.bought && c.button != Button::EggPowerUp && c.button != Button::GunPowerUp) {
        // Upgrade ran: the egg count starts afresh and the area template has the new size.
        EXPECT_EQ(ch->bombCount, ch->startBombCount);
        // The marker grows by 0.02 per area level from 0.8: level 1 gives 0.82 and the cap of 10
        // gives 1.0. Speed and egg buys are checked too, with the area level unchanged.
        EXPECT_FLOAT_EQ(ch->area->localScale().x, 0.8f + 0.02f * ch->areaOfEffect);
    }
    EXPECT_FLOAT_EQ(level, c.levelAfter);
    EXPECT_EQ(Text(*text), c.text);
    EXPECT_EQ(Text(*price), c.price);

    // Storing does not follow buying. A levelled upgrade writes both keys even when the press is
    // refused or already at the cap, whereas a refused or already owned power-up writes neither.
    // ASSERT stops here, so the values below are not read from missing keys.
    ASSERT_EQ(prefs.HasKey("myCoin"), c.stored);
    ASSERT_EQ(prefs.HasKey(key), c.stored);
    if (c.stored) {
        EXPECT_EQ(prefs.GetInt("myCoin"), c.coinsAfter);
        // Speed and area are stored as floats, the egg count and the power-up flags as ints, so
        // the key decides which getter can read the value back.
        if (key == "attackSpeed" || key == "areaOfEffect")
            EXPECT_FLOAT_EQ(prefs.GetFloat(key), c.levelAfter) << "stored as a float";
        else
            EXPECT_EQ(prefs.GetInt(key), static_cast<int>(c.levelAfter));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Shop, ShopPress, ::testing::Values(
    // Attack speed: price (level + 1) x 200, strictly more coins than that.
    PressCase{.name = "speedExactlyThePriceAtLevel0IsRefused", .button = Button::Speed, .coins = 200,
              .coinsAfter = 200, .levelAfter = 0, .refused = 1},
    PressCase{.name = "speedOneCoinMoreBuys", .button = Button::Speed, .coins = 201,
              .coinsAfter = 1, .levelAfter = 1, .text = "Level 2", .price = "400", .bought = 1},
    PressCase{.name = "speed74To75ShowsTheCap", .button = Button::Speed, .attackSpeed = 74, .coins = 15001,
              .coinsAfter = 1, .levelAfter = 75, .text = "MAX 76", .price = "15200", .bought = 1},
    PressCase{.name = "speedAtTheCapOnlySetsTheCapText", .button = Button::Speed, .attackSpeed = 75,
              .coins = 1000000, .coinsAfter = 1000000, .levelAfter = 75, .text = "MAX 76"},
    PressCase{.name = "speedAtTheCapWithoutCoinsIsRefused", .button = Button::Speed, .attackSpeed = 75,
              .coins = 100, .coinsAfter = 100, .levelAfter = 75, .refused = 1},
    // Eggs at the start: price startBombCount x 2000 - 4000, up to 15 eggs.
    PressCase{.name = "eggsExactlyThePriceIsRefused", .button = Button::Eggs, .coins = 2000,
              .coinsAfter = 2000, .levelAfter = 3, .refused = 1},
    PressCase{.name = "eggsFirstBuy", .button = Button::Eggs, .coins = 2001,
              .coinsAfter = 1, .levelAfter = 4, .text = "Level 2", .price = "4000", .bought = 1},
    PressCase{.name = "eggsLastBuyShowsTheCap", .button = Button::Eggs, .startBombCount = 14, .coins = 24001,
              .coinsAfter = 1, .levelAfter = 15, .text = "MAX 13", .price = "26000", .bought = 1},
    PressCase{.name = "eggsAtTheCapSpendNothing", .button = Button::Eggs, .startBombCount = 15,
              .coins = 100000, .coinsAfter = 100000, .levelAfter = 15, .text = "MAX 13"},
    // Blast area: price (level + 1) x 2000, up to 10.
    PressCase{.name = "areaExactlyThePriceIsRefused", .button = Button::Area, .coins = 2000,
              .coinsAfter = 2000, .levelAfter = 0, .refused = 1},
    PressCase{.name = "areaFirstBuy", .button = Button::Area, .coins = 2001,
              .coinsAfter = 1, .levelAfter = 1, .text = "Level 2", .price = "4000", .bought = 1},
    PressCase{.name = "areaLastBuyShowsTheCap", .button = Button::Area, .areaOfEffect = 9, .coins = 20001,
              .coinsAfter = 1, .levelAfter = 10, .text = "MAX 11", .price = "22000", .bought = 1},
    PressCase{.name = "areaAtTheCapSpendsNothing", .button = Button::Area, .areaOfEffect = 10,
              .coins = 100000, .coinsAfter = 100000, .levelAfter = 10, .text = "MAX 11"},
    PressCase{.name = "areaAtTheCapWithoutCoinsIsRefused", .button = Button::Area, .areaOfEffect = 10,
              .coins = 22000, .coinsAfter = 22000, .levelAfter = 10, .refused = 1},
    // Start power-ups: 500000 coins with one more in hand; once bought the button does nothing.
    PressCase{.name = "eggPowerUpAtExactly500000IsRefusedAndStoresNothing", .button = Button::EggPowerUp,
              .coins = 500000, .coinsAfter = 500000, .levelAfter = 0, .refused = 1, .stored = false},
    PressCase{.name = "eggPowerUpBuys", .button = Button::EggPowerUp, .coins = 500001, .coinsAfter = 1,
              .levelAfter = 1, .text = "+2 Egg, 15s", .price = "MAX", .bought = 1},
    PressCase{.name = "eggPowerUpOwnedDoesNothing", .button = Button::EggPowerUp, .owned = true,
              .coins = 900000, .coinsAfter = 900000, .levelAfter = 1, .stored = false},
    PressCase{.name = "gunPowerUpAtExactly500000IsRefusedAndStoresNothing", .button = Button::GunPowerUp,
              .coins = 500000, .coinsAfter = 500000, .levelAfter = 0, .refused = 1, .stored = false},
    PressCase{.name = "gunPowerUpBuys", .button = Button::GunPowerUp, .coins = 500001, .coinsAfter = 1,
              .levelAfter = 1, .text = "2 Bullet, 8s", .price = "MAX", .bought = 1},
    PressCase{.name = "gunPowerUpOwnedDoesNothing", .button = Button::GunPowerUp, .owned = true,
              .coins = 900000, .coinsAfter = 900000, .levelAfter = 1, .stored = false}),
    [](const ::testing::TestParamInfo<PressCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(ShopFixture, EveryStepCostsItsPriceUpToTheCap) {
    // The costs list is the whole ladder in order. Eggs go from 3 to 15 in twelve buys, the first
    // at 3 x 2000 - 4000 = 2000 and the last at 14 x 2000 - 4000 = 24000. Blast area takes ten
    // buys, from 2000 to 20000.
    struct Ladder {
        const char* name;
        Button button;
        std::vector<int> costs;
        const fx::Obj* text;
        const char* capText;
    };
    const Ladder ladders[] = {
        {"eggs at the start",
         Button::Eggs,
         {2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000, 20000, 22000, 24000},
         &gs->startBombCountText,
         "MAX 13"},
        {"blast area",
         Button::Area,
         {2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000, 20000},
         &gs->areaEffectText,
         "MAX 11"},
    };
    for (const Ladder& l : ladders) {
        SCOPED_TRACE(l.name);
        ch->startBombCount = 3;
        ch->areaOfEffect = 0;
        // Enough for a whole ladder, so coins never end it early: the egg steps add up to 156000
        // and the area steps to 110000.
        gs->myCoin = 1000000;
        std::vector<int> paid;
        // The two extra presses land on the cap. A cap set one level too high would add a further
        // cost to the list, and one set too low would leave the list short.
        for (std::size_t i = 0; i < l.costs.size() + 2; ++i) {
            const int before = gs->myCoin;
            Press(l.button);
            // Compares coins before and after instead of counting presses, so a press that takes
            // nothing leaves no entry.
            if (gs->myCoin != before) paid.push_back(before - gs->myCoin);
        }
        EXPECT_EQ(paid, l.costs) << "two more presses at the cap spend nothing";
        EXPECT_EQ(Text(*l.text), l.capText);
    }
}

TEST_F(ShopFixture, SpeedShortfallFromLevelOneRequestsTheAdvertInsteadOfRefusing) {
    struct Case {
        float attackSpeed;
        bool advert;
    };
    // 100 coins fall short of each price here: 200 at level 0, 400 at level 1, 800 at level 3 and
    // 15000 at level 74. Only level 0 answers with the refusal sound; the others turn to the
    // advert.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{3, true}, Case{74, true}}) {
        SCOPED_TRACE(c.attackSpeed);
        // The cases share one fixture, and the level 0 refusal stores both keys. Left in place,
        // they would make the next case's HasKey check fail.
        prefs.DeleteKey("attackSpeed");
        prefs.DeleteKey("myCoin");
        // Sounds, haptics and advert calls are expected per case, so the counts of the previous
        // round are dropped.
        scene.counters() = {};
        ch->attackSpeed = c.attackSpeed;
        gs->myCoin = 100;
        gs->IncreaseAttackSpeed();
        EXPECT_EQ(Sounds("purchaseFail"), c.advert ? 0 : 1);
        EXPECT_EQ(Haptics("GeneralInGame.LastSecondsVibration"), c.advert ? 0 : 1);
        EXPECT_EQ(prefs.HasKey("attackSpeed"), !c.advert) << "the advert path stores nothing";
        EXPECT_EQ(gs->stopToCheck, c.advert) << "offer checks suspended while the advert is handled";
        EXPECT_EQ(gs->myCoin, 100);
        EXPECT_FLOAT_EQ(ch->attackSpeed, c.attackSpeed);
        // A plain refusal starts no advert, so there is no delay to follow.
        if (!c.advert) continue;
        // 0.1 s later the advert is asked for; 1 s after that the checks resume.
        Frames(3, 0.03);
        // Three steps of 0.03 s make 0.09 s, just short of the delay; the two after them reach
        // 0.15 s and pass it.
        EXPECT_EQ(Adverts("ShowUpgrade"), 0);
        Frames(2, 0.03);
        EXPECT_EQ(Adverts("ShowUpgrade"), 1);
        Frames(9, 0.1);
        // 0.15 s and nine steps of 0.1 s come to 1.05 s since the press, less than the 0.1 s and 1
        // s delays together. Three more steps reach 1.35 s, past both.
        EXPECT_TRUE(gs->stopToCheck);
        Frames(3, 0.1);
        EXPECT_FALSE(gs->stopToCheck);
        // Still one: the request is not repeated while the checks are suspended or when they
        // resume.
        EXPECT_EQ(Adverts("ShowUpgrade"), 1);
    }
}

TEST_F(ShopFixture, AreaBuyRescalesEveryEnemyMarker) {
    // Enemy groups: group / holder / enemy, with the marker as the group's child 1.
    std::vector<fx::GameObject*> markers;
    for (int i = 0; i < 2; ++i) {
        fx::GameObject* group = scene.CreateObject("group");
        // Creation order sets the child index: the holder becomes child 0 and the marker child 1.
        // Swapping these two lines would put the marker where the resize does not look for it.
        fx::GameObject* holder = scene.CreateObject("holder", group);
        markers.push_back(scene.CreateObject("marker", group));
        scene.CreateObject("enemy", holder)->setTag("Enemy");
    }
    scene.CreateObject("loneEnemy")->setTag("Enemy"); // no grandparent: left alone
    struct Case {
        float area;
        int coins;
        float scale;
    };
    // The level after the press sets the size: 0 to 1 gives 0.82, 9 to 10 gives 1.0. At the cap of
    // 10 nothing is bought, yet the markers are still set to 1.0. Level 3 with 10 coins is
    // refused, as the price is 8000.
    for (const Case c :
         {Case{0, 2001, 0.82f}, Case{9, 20001, 1.0f}, Case{10, 30000, 1.0f}, Case{3, 10, -1}}) {
        SCOPED_TRACE(c.area);
        // -1 is a size that no area level gives, so a marker still at -1 was not touched. It also
        // wipes the result of the previous case.
        for (fx::GameObject* m : markers)
            m->setLocalScale(fx::Vec3(-1));
        ch->areaOfEffect = c.area;
        gs->myCoin = c.coins;
        gs->IncreaseAreaOfEffect();
        for (fx::GameObject* m : markers) {
            EXPECT_FLOAT_EQ(m->localScale().x, c.scale) << "-1: a refusal leaves the markers";
            EXPECT_FLOAT_EQ(m->localScale().z, c.scale);
        }
    }
}

// Coins are compared with a price in three ways: more shows the arrow, fewer hides it, and exactly
// the price leaves it as it was, which is why a case needs "before" as well as "after". With 2000
// coins the speed arrow appears (price 200), while eggs and area, both priced 2000, keep their
// state. At a cap, or once a power-up is owned, the arrow is hidden whatever the coins.
struct ArrowCase {
    const char* name;
    int coins;
    float attackSpeed = 0;
    int startBombCount = 3;
    float areaOfEffect = 0;
    // stopToCheck spares the speed arrow alone: with 10 coins the speed arrow stays up, while a
    // shown area arrow is still hidden.
    bool eggUpgrade = false, gunUpgrade = false, stopToCheck = false;
    std::set<std::string> before; // arrows already shown
    std::set<std::string> after;
};

void PrintTo(const ArrowCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopArrows : public ShopFixture, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ShopArrows, ShownOverWhatTheCoinsBuy) {
    const ArrowCase& c = GetParam();
    gs->myCoin = c.coins;
    ch->attackSpeed = c.attackSpeed;
    ch->startBombCount = c.startBombCount;
    ch->areaOfEffect = c.areaOfEffect;
    ch->eggUpgrade = c.eggUpgrade;
    ch->gunUpgrade = c.gunUpgrade;
    gs->stopToCheck = c.stopToCheck;
    // Arrows are switched on directly, with no bob started, so the call under test meets them
    // already visible.
    for (const std::string& a : c.before)
        (*arrows[a])->SetActive(true);
    gs->UpgradeHintArrows();
    EXPECT_EQ(ShownArrows(), c.after);
    gs->UpgradeHintArrows(); // a second frame in the same state changes nothing
    EXPECT_EQ(ShownArrows(), c.after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Shop, ShopArrows, ::testing::Values(
    ArrowCase{.name = "noCoins", .coins = 0, .before = {"speed", "eggs", "area", "egg", "gun"}, .after = {}},
    ArrowCase{.name = "speedOnly", .coins = 201, .after = {"speed"}},
    ArrowCase{.name = "exactlyThePricesLeaveTheArrowsAsTheyAre", .coins = 2000,
              .before = {"eggs", "area"}, .after = {"speed", "eggs", "area"}},
    ArrowCase{.name = "exactlyThePricesShowNothingNew", .coins = 200, .after = {}},
    ArrowCase{.name = "cheapThree", .coins = 2001, .after = {"speed", "eggs", "area"}},
    ArrowCase{.name = "everything", .coins = 500001, .after = {"speed", "eggs", "area", "egg", "gun"}},
    ArrowCase{.name = "capsHideTheirArrows", .coins = 500001, .attackSpeed = 75, .startBombCount = 15,
              .areaOfEffect = 10, .eggUpgrade = true, .gunUpgrade = true,
              .before = {"speed", "eggs", "area", "egg", "gun"}, .after = {}},
    ArrowCase{.name = "gunBoughtEggNot", .coins = 600000, .gunUpgrade = true, .after = {"speed", "eggs", "area", "egg"}},
    ArrowCase{.name = "exactly500000KeepsAShownPowerUpArrowShown", .coins = 500000, .before = {"gun"},
              .after = {"speed", "eggs", "area", "gun"}},
    ArrowCase{.name = "exactly500000KeepsAHiddenPowerUpArrowHidden", .coins = 500000, .before = {"egg"},
              .after = {"speed", "eggs", "area", "egg"}},
    ArrowCase{.name = "just499999HidesThePowerUpArrows", .coins = 499999, .before = {"egg", "gun"},
              .after = {"speed", "eggs", "area"}},
    ArrowCase{.name = "speedArrowKeptWhileAnAdvertIsHandled", .coins = 10, .attackSpeed = 3,
              .stopToCheck = true, .before = {"speed", "area"}, .after = {"speed"}}),
    [](const ::testing::TestParamInfo<ArrowCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(ShopFixture, ArrowBobsFromSixtyTwoToSixtyFiveAndStopsWhenHidden) {
    fx::GameObject* arrow = gs->upgradeAttackSpeed.get();
    // Starts at y = 80, outside the bob's range, so the first call has to put the arrow at 62
    // itself. The odd x and z show whether the bob moves anything but y.
    arrow->setLocalPosition(fx::Vec3(5, 80, 7));
    // One coin over the speed price of 200, and too few for the other four, so just this arrow is
    // shown.
    gs->myCoin = 201;
    gs->UpgradeHintArrows();
    ASSERT_TRUE(arrow->activeSelf());
    EXPECT_FLOAT_EQ(arrow->localPosition().x, 5);
    EXPECT_FLOAT_EQ(arrow->localPosition().y, 62);
    EXPECT_FLOAT_EQ(arrow->localPosition().z, 7);
    // Sample the loop over 1.2 s: it stays within 62..65, reaches both ends and keeps x and z.
    float lo = 100, hi = -100;
    for (int i = 0; i < 72; ++i) {
        Frames(1);
        // Called after every frame, as the start screen does. If a repeated call restarted the bob
        // at 62, the highest sample would never come near 65.
        gs->UpgradeHintArrows();
        const fx::Vec3 p = arrow->localPosition();
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
        EXPECT_FLOAT_EQ(p.x, 5);
        EXPECT_FLOAT_EQ(p.z, 7);
        // The layout places UI by anchored position: the bob shows on screen.
        EXPECT_FLOAT_EQ(arrow->Get<fx::UIElement>()->anchoredPosition.y, p.y);
    }
    // Two tolerances on purpose: the samples may miss the exact turning points by up to 0.1, but
    // going outside 62 to 65 is allowed for float rounding only.
    EXPECT_NEAR(lo, 62, 0.1);
    EXPECT_NEAR(hi, 65, 0.1);
    EXPECT_GE(lo, 62 - 1e-3);
    EXPECT_LE(hi, 65 + 1e-3);

    gs->myCoin = 0;
    gs->UpgradeHintArrows();
    EXPECT_FALSE(arrow->activeSelf());
    // Read after hiding, because the arrow may stop anywhere in its range; what counts is that a
    // third of a second later it has not moved.
    const float y = arrow->localPosition().y;
    Frames(20);
    EXPECT_FLOAT_EQ(arrow->localPosition().y, y) << "hiding cancels the bob";
}

TEST_F(ShopFixture, AdvertOfferButtonIsRestoredWhenTheAdvertIsGoneOrTheCoinsSuffice) {
    // The advert stand-in never loads, so an offer on screen (the video icon instead of the price)
    // goes back to the price, unless an advert is being handled and the coins still fall short.
    struct Case {
        const char* name;
        int coins;
        bool stopToCheck;
        bool videoAfter;
    };
    // At speed level 3 the price is 800, so 10 coins fall short and 5000 suffice. Enough coins end
    // the offer even while stopToCheck is set.
    for (const Case c :
         {Case{"advert not loaded", 10, false, false}, Case{"coins suffice", 5000, true, false},
          Case{"advert being handled", 10, true, true}}) {
        SCOPED_TRACE(c.name);
        ch->attackSpeed = 3;
        gs->myCoin = c.coins;
        gs->stopToCheck = c.stopToCheck;
        // Sets up the offered look by hand, video icon in place of price and coin icon, so each
        // case begins with an offer on screen whatever the previous one left.
        gs->attackSpeedVideo->SetActive(true);
        gs->attackSpeedPrice->SetActive(false);
        gs->attackSpeedDiamond->SetActive(false);
        gs->UpgradeHintArrows();
        EXPECT_EQ(gs->attackSpeedVideo->activeSelf(), c.videoAfter);
        EXPECT_EQ(gs->attackSpeedPrice->activeSelf(), !c.videoAfter);
        EXPECT_EQ(gs->attackSpeedDiamond->activeSelf(), !c.videoAfter);
    }
    // Not loaded: never offered, however short the coins.
    gs->stopToCheck = false;
    // The last case above left the video icon on screen, so this call must take it away as well as
    // not offer it anew.
    gs->myCoin = 10;
    gs->UpgradeHintArrows();
    EXPECT_FALSE(gs->attackSpeedVideo->activeSelf());
}

TEST_F(ShopFixture, FrameStepUpdatesTheArrowsOnlyOnTheStartScreen) {
    gs->myCoin = 201;
    // false has to come first: the arrow is still hidden from SetUp, so that round shows that
    // Update leaves it alone. After the true round it would already be visible.
    for (const bool canStart : {false, true}) {
        gs->canStart = canStart;
        // Update is called directly here rather than through a scene frame, so the input's new
        // frame is begun by hand.
        scene.input().BeginFrame();
        gs->Update();
        EXPECT_EQ(gs->upgradeAttackSpeed->activeSelf(), canStart);
    }
}

TEST(ShopScenario, TheContentButtonsBuyEveryUpgradeAndTheArrowsShow) {
    fxtest::GameHarness h;
    // If the content did not load, the lookups below would dereference null, so the test ends here
    // with the loader's message.
    ASSERT_TRUE(h.error.empty()) << h.error;
    h.Frames(70); // past the start-up block
    auto* gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
    auto* ch = h.Find("Character")->GetBehaviour<MyCharacterController>();
    auto text = [&](const char* name) { return h.FindAny(name)->Get<fx::UIElement>()->text.text; };
    EXPECT_EQ(text("upgradeEggPrice"), "500000");
    EXPECT_EQ(text("upgradeGunPrice"), "500000");
    EXPECT_EQ(text("attackSpeedPrice"), "200");
    EXPECT_TRUE(gs->canStart);

    // Covers all five buys in any order: they cost 1004200 together and leave 95800. Before the
    // last power-up there are still 595800 coins, more than its 500000.
    gs->myCoin = 1100000;
    // One ordinary frame is enough for the arrows, since the start screen updates them as part of
    // its frame step.
    h.Frames(1);
    for (const char* arrow :
         {"upgradeAttackSpeed", "upgradeSize", "upgradeAreaEffect", "upgradeEgg", "upgradeGun"}) {
        fx::GameObject* a = h.FindAny(arrow);
        ASSERT_NE(a, nullptr) << arrow;
        EXPECT_TRUE(a->activeSelf()) << arrow;
        EXPECT_GE(a->localPosition().y, 62 - 1e-3) << arrow;
        EXPECT_LE(a->localPosition().y, 65 + 1e-3) << arrow;
    }

    for (const char* button : {"attackSpeedButton", "startBombCountButton", "areaEffectButton",
                               "upgradeEggButton", "upgradeGunButton"})
        h.Press(button);
    h.Frames(2);
    EXPECT_FLOAT_EQ(ch->attackSpeed, 1);
    EXPECT_EQ(ch->startBombCount, 4);
    EXPECT_FLOAT_EQ(ch->areaOfEffect, 1);
    EXPECT_TRUE(ch->eggUpgrade);
    EXPECT_TRUE(ch->gunUpgrade);
    EXPECT_EQ(gs->myCoin, 1100000 - 200 - 2000 - 2000 - 500000 - 500000);
    EXPECT_FALSE(gs->gameStarted) << "a press on the shop is no starting tap";
    // The harness's own store, which shows that the buys made through the buttons were written and
    // not just held in memory.
    fx::PrefsStore& prefs = *h.host().platform().prefs;
    EXPECT_EQ(prefs.GetInt("myCoin"), gs->myCoin);
    EXPECT_EQ(prefs.GetInt("startPowerUpGun"), 1);
    EXPECT_EQ(text("attackSpeedText"), "Level 2");
    EXPECT_EQ(text("upgradeGunText"), "2 Bullet, 8s");
    EXPECT_EQ(h.scene().counters().sounds["purchase"], 5);
}

} // namespace

namespace {

/// The shop fixture with each upgrade's texts on a card of its own, as on the screen: the look
/// of a card (greyed, shaking, taking coins) is the card's, its level text pops.
class ShopLook : public ShopFixture {
  protected:
    // The fixture's set-up has to come first, since it creates the texts that are moved onto the
    // cards here.
    void SetUp() override {
        ShopFixture::SetUp();
        const std::pair<const char*, std::pair<fx::Obj*, fx::Obj*>> cards[] = {
            {"speed", {&gs->attackSpeedText, &gs->attackSpeedPrice}},
            {"eggs", {&gs->startBombCountText, &gs->startBombCountPrice}},
            {"area", {&gs->areaEffectText, &gs->areaEffectPrice}},
            {"egg", {&gs->upgradeEggText, &gs->upgradeEggPrice}},
            {"gun", {&gs->upgradeGunText, &gs->upgradeGunPrice}}};
        for (const auto& [name, texts] : cards) {
            fx::GameObject* card = scene.CreateObject(std::string(name) + "Card");
            card->Add<fx::UIElement>().isButton = true;
            (*texts.first)->SetParent(card);
            (*texts.second)->SetParent(card);
            // "this->" is needed because the local array of the same name hides the member map.
            this->cards[name] = card;
            prices[name] = texts.second->get();
        }
    }
    // Returns a reference to the live look, so repeated calls see the counts grow. An unknown name
    // throws instead of adding an empty entry.
    fx::UILook& Card(const std::string& name) { return cards.at(name)->Get<fx::UIElement>()->look; }
    // Checks as well as collects: each call also expects the price's alert flag to match the
    // card's grey, so a failure can come from here even when the returned set is right.
    std::set<std::string> Greyed() {
        std::set<std::string> out;
        for (const auto& [name, card] : cards) {
            const bool greyed = card->Get<fx::UIElement>()->look.greyed;
            EXPECT_EQ(prices[name]->Get<fx::UIElement>()->look.alert, greyed) << name << ": the price is red with its card";
            if (greyed) out.insert(name);
        }
        return out;
    }
    std::map<std::string, fx::GameObject*> cards, prices;
};

struct GreyCase {
    const char* name;
    int coins;
    float attackSpeed = 0;
    int startBombCount = 3;
    float areaOfEffect = 0;
    bool gunUpgrade = false;
    // Puts the video icon on screen before the call. An upgrade that can be had for an advert
    // counts as within reach and is not greyed.
    bool advertOffered = false;
    std::set<std::string> greyed;
};

void PrintTo(const GreyCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopGreyed : public ShopLook, public ::testing::WithParamInterface<GreyCase> {};

// Grey has no "leave as it is" state, unlike the arrows: exactly the price greys the card. Being
// short of coins is not enough by itself, since a capped or owned upgrade stays ungreyed even at 0
// coins.
TEST_P(ShopGreyed, WhatTheCoinsCannotBuyIsGreyed) {
    const GreyCase& c = GetParam();
    gs->myCoin = c.coins;
    ch->attackSpeed = c.attackSpeed;
    ch->startBombCount = c.startBombCount;
    ch->areaOfEffect = c.areaOfEffect;
    ch->gunUpgrade = c.gunUpgrade;
    gs->attackSpeedVideo->SetActive(c.advertOffered);
    // Without this the call would withdraw the offer, because no advert is loaded, and the speed
    // card would then be judged by its coins alone.
    gs->stopToCheck = true; // the advert offer stays as the case sets it
    gs->UpgradeHintArrows();
    EXPECT_EQ(Greyed(), c.greyed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Shop, ShopGreyed, ::testing::Values(
    GreyCase{.name = "noCoins", .coins = 0, .greyed = {"speed", "eggs", "area", "egg", "gun"}},
    GreyCase{.name = "exactlyThePriceIsNotEnough", .coins = 200, .greyed = {"speed", "eggs", "area", "egg", "gun"}},
    GreyCase{.name = "oneCoinMoreBuysSpeed", .coins = 201, .greyed = {"eggs", "area", "egg", "gun"}},
    GreyCase{.name = "fiftyThousandLeavesThePowerUps", .coins = 50000, .greyed = {"egg", "gun"}},
    GreyCase{.name = "exactly500000IsNotEnough", .coins = 500000, .greyed = {"egg", "gun"}},
    GreyCase{.name = "everything", .coins = 500001, .greyed = {}},
    GreyCase{.name = "capsAndOwnedAreNotGreyed", .coins = 0, .attackSpeed = 75, .startBombCount = 15,
             .areaOfEffect = 10, .gunUpgrade = true, .greyed = {"egg"}},
    GreyCase{.name = "speedOfferedForAnAdvertIsNotGreyed", .coins = 10, .attackSpeed = 3, .advertOffered = true,
             .greyed = {"eggs", "area", "egg", "gun"}}),
    [](const ::testing::TestParamInfo<GreyCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(ShopLook, ARefusalShakesItsCardAndABuyFliesCoinsToIt) {
    // Short of the 500000 for the gun but well over the 200 for the first speed level, so one
    // amount gives both a refusal and a buy.
    gs->myCoin = 50000;
    Press(Button::GunPowerUp);
    EXPECT_EQ(Card("gun").shakes, 1u) << "the refused card shakes";
    EXPECT_EQ(Card("gun").coinFlights, 0u);
    EXPECT_EQ(Sounds("purchaseFail"), 1);

    Press(Button::Speed);
    EXPECT_EQ(Card("speed").coinFlights, 1u) << "the coins fly into the bought card";
    EXPECT_EQ(Card("speed").coinsFrom.get(), gs->myCoinText.get()) << "from the coin counter";
    EXPECT_EQ(Card("speed").shakes, 0u);
    EXPECT_EQ(gs->attackSpeedText->Get<fx::UIElement>()->look.pops, 1u) << "the new level pops";
    EXPECT_EQ(gs->myCoinText->Get<fx::UIElement>()->look.pops, 1u) << "the counter pops";
    for (const char* other : {"eggs", "area", "egg", "gun"})
        EXPECT_EQ(Card(other).coinFlights, 0u) << other;

    // A second press on a bought power-up does nothing at all: no shake either.
    gs->myCoin = 600000;
    Press(Button::GunPowerUp);
    // The buy above leaves 100000 coins, too few for another. A handler that compared coins before
    // ownership would refuse here and raise the shakes to 2, so the unchanged count shows that
    // ownership decides first.
    Press(Button::GunPowerUp);
    EXPECT_EQ(Card("gun").coinFlights, 1u);
    EXPECT_EQ(Card("gun").shakes, 1u);
}

} // namespace
