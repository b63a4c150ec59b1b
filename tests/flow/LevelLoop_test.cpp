// The controller's part of a run: the progress bar, the starting tap, EndGame's progress advance,
// castle icons and end screens, and the retry.
#include "tests/character/RunFixture.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// The run fixture plus the UI, sounds and services of the level loop.
struct LoopFixture : fxtest::RunFixture {
    // Adds to RunFixture's scene an object for each controller field that the level loop tests
    // read or that EndGame, the starting tap and the retry switch. Fields are filled with handles,
    // so a test reaches the same object through gs as the controller does.
    LoopFixture() {
        fx::GameObject* canvas = Ui("Canvas");
        for (auto [field, name] :
             {std::pair{&gs->castle1Obj, "castle1Obj"}, std::pair{&gs->castle2Obj, "castle2Obj"},
              std::pair{&gs->castle3Obj, "castle3Obj"}}) {
            fx::GameObject* icon = Ui(name, canvas);
            // The creation order fixes the child index, and Icons() returns that index: 0 is
            // toCome, 1 is current, 2 is done. Reordering these names would change the meaning of
            // the icon lists the tests expect.
            for (const char* state : {"toCome", "current", "done"})
                Ui(state, icon);
            *field = icon->handle();
        }
        // Creates a named element under the canvas, stores its handle in the given field and
        // returns its UIElement, so that the caller can set a flag or a position in the same
        // statement.
        auto ui = [&](fx::Obj& field, const char* name) {
            field = Ui(name, canvas)->handle();
            return field->Get<fx::UIElement>();
        };
        // No text is set here, so both labels start empty. The end screen test relies on that:
        // after a death it compares resultText with an empty string to show that EndGame left it
        // alone.
        ui(gs->levelText, "levelText")->hasText = true;
        ui(gs->resultText, "resultText")->hasText = true;
        for (auto [field, name] : {std::pair{&gs->blackFilter, "blackFilter"},
                                   {&gs->failScreen, "failScreen"},
                                   {&gs->gameFinishObj, "gameFinishObj"},
                                   {&gs->claimNonVideoObj, "claimNonVideoObj"},
                                   {&gs->startButton, "startButton"},
                                   {&gs->attackSpeedButton, "attackSpeedButton"},
                                   {&gs->startBombCountButton, "startBombCountButton"},
                                   {&gs->areaEffectButton, "areaEffectButton"},
                                   {&gs->allUpgrades, "allUpgrades"},
                                   {&gs->inGameProgress, "inGameProgress"},
                                   {&gs->progressLevel, "progressLevel"},
                                   {&gs->openClothGO, "openClothGO"},
                                   {&gs->settingsButton, "settingsButton"},
                                   {&gs->remotConfigThing, "remotConfigThing"},
                                   {&gs->remotConfightThingText, "remotConfightThingText"}})
            ui(*field, name);
        // These start hidden and at scale 0, so a test can tell which one the controller switched
        // on and can watch an end screen grow from 0 to 1.
        for (fx::Obj* o : {&gs->blackFilter, &gs->failScreen, &gs->gameFinishObj, &gs->inGameProgress}) {
            (*o)->SetActive(false);
            (*o)->setLocalScale(fx::Vec3(0));
        }
        ui(gs->progressBar, "progressBar")->hasImage = true;
        // The x of 68 differs on purpose from the 40 expected after the starting tap, so the move
        // is visible. The y of -20 is the same before and after.
        ui(gs->eggCounter, "eggCounter")->anchoredPosition = fx::Vec2(68, -20);
        // Each clip carries the name of its object, and that name is the key under which Sounds()
        // looks up how often it was played.
        for (auto [field, name] : {std::pair{&gs->win, "win"}, {&gs->loose, "loose"}, {&gs->pop, "pop"}}) {
            fx::GameObject* o = scene.CreateObject(name);
            o->Add<fx::AudioSource>().clip = name;
            *field = o->handle();
        }
        fx::GameObject* ads = scene.CreateObject("AdMobScript");
        gs->admobScript = &ads->AddBehaviour<AdMobScript>();
        // The body starts held, so the start test can see that an accepted tap releases it and a
        // refused one does not.
        character->Get<fx::Rigidbody>()->setKinematic(true);
    }

    /// The icon states shown, 0 still to come, 1 current, 2 done (-1 when not exactly one child is on).
    std::vector<int> Icons() const {
        std::vector<int> out;
        for (const fx::Obj* icon : {&gs->castle1Obj, &gs->castle2Obj, &gs->castle3Obj}) {
            int on = -1, count = 0;
            for (int i = 0; i < 3; ++i)
                if ((*icon)->child(i)->activeSelf()) {
                    // This keeps the last active child, which is why the count is needed too: with
                    // children 0 and 2 on, the index is 2, but a count of 2 turns the result into
                    // -1.
                    on = i;
                    ++count;
                }
            out.push_back(count == 1 ? on : -1);
        }
        return out;
    }
    std::string Text(const fx::Obj& o) const { return o->Get<fx::UIElement>()->text.text; }
    // Missing keys read as -99, a value no case stores. A plain default of 0 would not do, because
    // castleLevel is really stored as 0 after a bonus castle is won.
    int Stored(const std::string& key) const { return prefs.HasKey(key) ? prefs.GetInt(key) : -99; }
    int Sounds(const std::string& clip) { return scene.counters().sounds[clip]; }
    int Interstitials() { return scene.counters().ads["ShowInterstitial"]; }

    /// The controller's frame step for a frame whose input `feed` gives.
    void Step(const std::function<void(fx::Input&)>& feed = {}) {
        // BeginFrame has to come before the feed, so that a press from an earlier step is no
        // longer new while the press fed now is. Update is called directly, without running a
        // scene frame.
        scene.input().BeginFrame();
        if (feed) feed(scene.input());
        gs->Update();
    }
};

// A win raises baseLevel by one and moves castleLevel along 0, 1, 2, 3; winning at 3, the bonus
// castle, wraps it to 0 and raises level. A death, an uncleared castle or a refresh at level start
// leaves all three as they were.
TEST(LevelLoopEndGame, AdvancesOnAWinOnlyAndShowsTheIcons) {
    struct Case {
        const char* name;
        int castleLevel, level, baseLevel;
        bool won, died, onStart;
        // For example, level 1 with castleLevel 3 and baseLevel 4 becomes level 2, castleLevel 0
        // and baseLevel 5, while castleLevel 2 only goes to 3 and keeps its level.
        int castleLevelAfter, levelAfter, baseLevelAfter;
        int storedLevel; // -99: not written
        // Expected result of Icons() after the call, so it shows the progress already advanced:
        // castleLevel 1 gives {2, 1, 0}, the first castle done, the second current and the third
        // to come.
        std::vector<int> icons;
    };
    const Case cases[] = {
        {"first castle won", 0, 1, 1, true, false, false, 1, 1, 2, -99, {2, 1, 0}},
        {"third castle won: the bonus castle is next", 2, 1, 3, true, false, false, 3, 1, 4, -99, {2, 2, 2}},
        {"bonus castle won: the next level", 3, 1, 4, true, false, false, 0, 2, 5, 2, {1, 0, 0}},
        {"death", 1, 1, 2, false, true, false, 1, 1, 2, -99, {2, 1, 0}},
        {"death after the castle counted as won", 1, 1, 2, true, true, false, 1, 1, 2, -99, {2, 1, 0}},
        {"castle not cleared", 2, 3, 11, false, false, false, 2, 3, 11, -99, {2, 2, 1}},
        {"refresh at level start", 1, 1, 2, true, false, true, 1, 1, 2, -99, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, because Stored must return -99 for a key this case did not
        // write, and the end screens must start hidden again.
        LoopFixture f;
        f.gs->castleLevel = c.castleLevel;
        f.gs->level = c.level;
        f.gs->baseLevel = c.baseLevel;
        f.ch->gameWon = c.won;
        f.gs->gameDied = c.died;
        // Any value but 0 would do; it makes the reset checked below visible in each case, the
        // refresh at level start included.
        f.ch->killedCountDeleted = 5;
        f.gs->EndGame(c.onStart);
        EXPECT_EQ(f.gs->castleLevel, c.castleLevelAfter);
        EXPECT_EQ(f.gs->level, c.levelAfter);
        EXPECT_EQ(f.gs->baseLevel, c.baseLevelAfter);
        // In these cases baseLevel changes exactly when the win counts, so this one flag tells
        // whether baseLevel and castleLevel must have been stored. The level has its own column
        // because it is written only after the bonus castle.
        const bool advanced = c.baseLevelAfter != c.baseLevel;
        EXPECT_EQ(f.Stored("baseLevel"), advanced ? c.baseLevelAfter : -99);
        EXPECT_EQ(f.Stored("castleLevel"), advanced ? c.castleLevelAfter : -99);
        EXPECT_EQ(f.Stored("level"), c.storedLevel);
        EXPECT_EQ(f.Icons(), c.icons);
        // The label follows baseLevel after the call: winning castle 1 already writes "Castle 2",
        // and a death on castle 2 writes "Castle 2" again.
        EXPECT_EQ(f.Text(f.gs->levelText), "Castle " + std::to_string(c.baseLevelAfter));
        EXPECT_EQ(f.ch->killedCountDeleted, 0);
        // One end screen, none at level start.
        EXPECT_EQ(f.gs->failScreen->activeSelf(), c.died && !c.onStart);
        // A won castle and an uncleared one share this screen; only a death uses failScreen, even
        // if gameWon was set before it.
        EXPECT_EQ(f.gs->gameFinishObj->activeSelf(), !c.died && !c.onStart);
        EXPECT_EQ(f.gs->blackFilter->activeSelf(), !c.onStart);
    }
}

// A castleLevel outside 0 to 3 must still leave exactly one state on for each icon: 9 looks like
// 3, with all castles done, and -1 shows all three still to come. The onStart argument is true, so
// no progress is made and no end screen opens.
TEST(LevelLoopEndGame, IconsStayInRangeForAnyStoredCastleLevel) {
    struct Case {
        int castleLevel;
        std::vector<int> icons;
    };
    for (const Case& c : {Case{9, {2, 2, 2}}, Case{-1, {0, 0, 0}}, Case{3, {2, 2, 2}}}) {
        LoopFixture f;
        f.gs->castleLevel = c.castleLevel;
        f.gs->EndGame(true);
        EXPECT_EQ(f.Icons(), c.icons) << c.castleLevel;
    }
}

// Checks the text, sound and timing of the screen EndGame opens. The number in the failure text is
// castleEnemyCount minus castlePlayerEnemyKill, so 6 enemies with 4 killed leave 2.
TEST(LevelLoopEndGame, EndScreensTextsSoundsAndTheirPopUp) {
    struct Case {
        const char* name;
        bool won, died;
        int castleEnemyCount, kills;
        const char* text; // resultText; nullptr: untouched
        // A null sound means that neither win nor loose may be played, as after a death.
        const char* sound;
    };
    const Case cases[] = {
        {"win", true, false, 6, 6, "AWESOME!", "win"},
        {"castle not cleared", false, false, 6, 4, "YOU FAILED \n 2 LEFT!", "loose"},
        {"none killed", false, false, 3, 0, "YOU FAILED \n 3 LEFT!", "loose"},
        {"death", false, true, 6, 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopFixture f;
        f.ch->gameWon = c.won;
        f.gs->gameDied = c.died;
        f.gs->castleEnemyCount = c.castleEnemyCount;
        f.ch->castlePlayerEnemyKill = c.kills;
        // Starting at scale 1 makes the later check for 0 meaningful: EndGame itself has to hide
        // the plain claim before bringing it back.
        f.gs->claimNonVideoObj->setLocalScale(fx::Vec3(1));
        f.gs->EndGame(false);
        EXPECT_EQ(f.Text(f.gs->resultText), c.text ? c.text : "");
        EXPECT_EQ(f.Sounds("win"), c.sound && std::string(c.sound) == "win" ? 1 : 0);
        EXPECT_EQ(f.Sounds("loose"), c.sound && std::string(c.sound) == "loose" ? 1 : 0);

        // The screen pops up to scale 1 in 0.25 s; the plain claim appears 2 s after.
        fx::GameObject* screen = c.died ? f.gs->failScreen.get() : f.gs->gameFinishObj.get();
        // At 60 frames a second 14 frames are about 0.233 s. The bounds of 0.9 and 1 demand a
        // pop-up that is nearly finished but not yet done, so a shorter or much longer tween fails
        // here.
        f.Frames(14);
        EXPECT_LT(screen->localScale().x, 1.0f);
        EXPECT_GT(screen->localScale().x, 0.9f);
        f.Frames(1); // 15 frames: 0.25 s
        EXPECT_FLOAT_EQ(screen->localScale().x, 1.0f);
        if (!c.died) {
            EXPECT_EQ(f.gs->claimNonVideoObj->localScale(), fx::Vec3(0));
            // With the 15 frames already run this makes 119, or about 1.98 s, the last frame on
            // which the claim must still be hidden.
            f.Frames(104);
            EXPECT_EQ(f.gs->claimNonVideoObj->localScale(), fx::Vec3(0));
            f.Frames(1); // 120 frames: 2 s after the end screen
            EXPECT_EQ(f.gs->claimNonVideoObj->localScale(), fx::Vec3(1));
        }
    }
}

// The fill is z divided by (startSize - 28), held between 0 and 1. A startSize of 115 gives a
// length of 87, so z 43.5 fills half and z 100 stays at 1; 235 gives 207, so 103.5 is half.
TEST(LevelLoopProgress, BarFullTwentyEightUnitsBeforeTheEndPieceCentre) {
    struct Case {
        int startSize;
        float z, fill;
    };
    // The last two rows give lengths of 0 and -18, where the bar has to stay empty instead of
    // dividing.
    const Case cases[] = {
        {115, 0, 0},         {115, 43.5f, 0.5f}, {115, 87, 1}, {115, 100, 1}, {115, -3, 0},
        {235, 103.5f, 0.5f}, {28, 5, 0},         {10, 0, 0}, // before any build: no division by zero or less
    };
    for (const Case& c : cases) {
        LoopFixture f;
        f.gs->startSize = c.startSize;
        f.Place(fx::Vec3(0, 0.2f, c.z));
        f.Step();
        EXPECT_FLOAT_EQ(f.gs->progressBar->Get<fx::UIElement>()->image.fillAmount, c.fill)
            << "startSize " << c.startSize << " z " << c.z;
    }
}

// The first case is the only one that starts the run; each of the others changes one condition, so
// a failure points at the check that went missing.
TEST(LevelLoopStart, TapStartsTheRunOnlyOffTheUiOnTheStartScreenAfterTheBlock) {
    struct Case {
        const char* name;
        bool canStart, inputBlock, onUi, press;
        bool starts;
    };
    const Case cases[] = {
        {"a tap on the start screen", true, false, false, true, true},
        {"in the first second", true, true, false, true, false},
        {"on a UI element", true, false, true, true, false},
        {"not on the start screen", false, false, false, true, false},
        {"held, not pressed this frame", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopFixture f;
        f.gs->canStart = c.canStart;
        f.gs->inputBlock = c.inputBlock;
        // Music is on in these cases, so an inactive loop after a refused tap comes from the
        // refusal and not from the setting. The next test covers music switched off.
        f.gs->playMusic = true;
        if (c.onUi) {
            fx::GameObject* button = f.Ui("shopButton");
            auto* e = button->Get<fx::UIElement>();
            // Anchored at the centre, the 200-pixel square covers the tap at (270, 480), the
            // middle of a 540x960 screen. With raycastTarget on, the tap counts as being on the
            // UI.
            e->anchorMin = e->anchorMax = fx::Vec2(0.5f);
            e->sizeDelta = fx::Vec2(200, 200);
            e->raycastTarget = true;
        }
        const fx::Vec2 tap(270, 480);
        if (!c.press) {
            // The finger went down while the start screen was not up yet, and is still held.
            f.gs->canStart = false;
            f.Step([&](fx::Input& in) { in.PointerDown(tap); });
            // Put back before the second step, so that the missing new press is the only thing
            // left that can refuse the start.
            f.gs->canStart = c.canStart;
        }
        f.Step([&](fx::Input& in) {
            if (c.press) in.PointerDown(tap);
        });
        EXPECT_EQ(f.gs->gameStarted, c.starts);
        // Starting the run takes canStart away, which keeps a later tap from starting it again; a
        // refused tap leaves the flag as the case set it.
        EXPECT_EQ(f.gs->canStart, c.canStart && !c.starts);
        EXPECT_EQ(f.character->Get<fx::Rigidbody>()->isKinematic, !c.starts);
        EXPECT_EQ(f.ch->mainMusicLoop->activeSelf(), c.starts);
        EXPECT_EQ(f.gs->startButton->activeSelf(), !c.starts);
        EXPECT_EQ(f.gs->inGameProgress->activeSelf(), c.starts);
        if (!c.starts) continue;
        EXPECT_FLOAT_EQ(f.ch->mainMusicLoop->Get<fx::AudioSource>()->volume, 0.65f);
        EXPECT_EQ(f.Sounds("music"), 1);
        for (const fx::Obj* o :
             {&f.gs->attackSpeedButton, &f.gs->startBombCountButton, &f.gs->areaEffectButton,
              &f.gs->allUpgrades, &f.gs->progressLevel, &f.gs->openClothGO, &f.gs->settingsButton,
              &f.gs->remotConfigThing, &f.gs->remotConfightThingText})
            EXPECT_FALSE((*o)->activeSelf()) << (*o)->name();
        EXPECT_EQ(f.gs->eggCounter->Get<fx::UIElement>()->anchoredPosition, fx::Vec2(40, -20));
    }
}

// The loop's volume is set on the starting tap whatever playMusic says; the setting only decides
// whether the loop is switched on and heard.
TEST(LevelLoopStart, MusicOffKeepsTheLoopHiddenButSetsItsVolume) {
    LoopFixture f;
    f.gs->canStart = true;
    f.gs->playMusic = false;
    f.Step([](fx::Input& in) { in.PointerDown(fx::Vec2(270, 480)); });
    EXPECT_TRUE(f.gs->gameStarted);
    EXPECT_FALSE(f.ch->mainMusicLoop->activeSelf());
    EXPECT_FLOAT_EQ(f.ch->mainMusicLoop->Get<fx::AudioSource>()->volume, 0.65f);
    EXPECT_EQ(f.Sounds("music"), 0);
}

// Checks when a retry shows an interstitial and that the rebuild comes a moment later. Castle 1
// shows none, castles 2 and 7 show one, and adsRemoved suppresses it.
TEST(LevelLoopRetry, InterstitialExceptOnTheFirstCastleOrWithAdsRemoved) {
    struct Case {
        int baseLevel;
        bool adsRemoved;
        int interstitials;
    };
    for (const Case& c : {Case{1, false, 0}, Case{2, false, 1}, Case{7, false, 1}, Case{7, true, 0}}) {
        SCOPED_TRACE(c.baseLevel);
        LoopFixture f;
        f.gs->baseLevel = c.baseLevel;
        f.gs->castleLevel = 1;
        f.gs->adsRemoved = c.adsRemoved;
        // Retrying after a death must not count as progress, so baseLevel and castleLevel are
        // compared with their starting values once the castle is rebuilt.
        f.gs->gameDied = true;
        f.gs->RetryButton();
        EXPECT_EQ(f.Interstitials(), c.interstitials);
        EXPECT_EQ(f.Sounds("pop"), 0);
        f.Frames(5); // 0.083 s
        EXPECT_EQ(f.Sounds("pop"), 0);
        // Seven frames make about 0.117 s. The pop and the rebuild therefore have to fall between
        // 0.083 s and 0.117 s after the button.
        f.Frames(2);
        // The same castle is built again: nothing advanced, the start screen back.
        EXPECT_EQ(f.Sounds("pop"), 1);
        EXPECT_FALSE(f.gs->gameDied);
        EXPECT_TRUE(f.gs->canStart);
        EXPECT_EQ(f.gs->baseLevel, c.baseLevel);
        EXPECT_EQ(f.gs->castleLevel, 1);
        // Counted a second time because the delayed rebuild must not ask for another interstitial.
        EXPECT_EQ(f.Interstitials(), c.interstitials);
    }
}

} // namespace

// --- the real game, booted from content/ ---

TEST(LevelLoopScenario, StartingTapWaitsOutTheFirstSecondAndMissesTheUi) {
    fxtest::GameHarness g;
    auto* gs = g.Find("GameSetup")->GetBehaviour<GameSetup>();
    ASSERT_NE(gs, nullptr);
    // About a third of a second, well inside the block; the 60 frames run later bring the total
    // past the first second.
    g.Frames(20);
    g.Tap(270, 600); // within the first second: refused
    EXPECT_FALSE(gs->gameStarted);
    EXPECT_TRUE(gs->canStart);
    g.Frames(60);
    g.Press("settingsButton"); // on a UI element: refused
    EXPECT_FALSE(gs->gameStarted);
    // The panel has to be closed first, since an open one holds taps on the track and the next tap
    // would be refused as well.
    g.Press("settingsBack");
    g.Frames(2);
    g.Tap(270, 600);
    EXPECT_TRUE(gs->gameStarted);
    EXPECT_FALSE(gs->canStart);
    fx::GameObject* character = g.Find("Character");
    EXPECT_FALSE(character->Get<fx::Rigidbody>()->isKinematic);
    g.Frames(60);
    // At 7 units per second one frame covers about 0.117 units, so the tolerance allows for some
    // two frames around the tap.
    EXPECT_NEAR(character->position().z, 7.0f, 0.3f); // a second at 7 units per second
    EXPECT_FLOAT_EQ(character->position().y, 0.2f);
    EXPECT_TRUE(g.Find("inGameProgress")->activeInHierarchy());
}

TEST(LevelLoopScenario, DragSteersOncePastTheDeadZone) {
    fxtest::GameHarness g;
    g.Frames(70);
    g.Tap(270, 600);
    ASSERT_TRUE(g.Find("GameSetup")->GetBehaviour<GameSetup>()->gameStarted);
    // 200 pixels in ten moves of 20: the third passes 50, so 8 x 20 pixels steer.
    g.Drag(270, 700, 200, 10);
    // That is 2.4 units at 0.015 a pixel. Steering from the first move would give 3.0, and losing
    // the move that crosses the dead zone would give 2.1, so the tight tolerance tells these
    // apart.
    EXPECT_NEAR(g.Find("Character")->position().x, 160 * 0.015f, 1e-4f);
}
