// The game controller's start on the real content: what an empty store, stored progress and odd
// stored values lead to, and the settings panel with its toggles.
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/render/model/VisualFx.h"
#include "platform/storage/SqlitePrefs.h"
#include "platform/ui/UIElement.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Looks the object up with FindAny, which also reaches hidden objects, as the icon checks in the
// "settings off" case need. A missing object or one without a UIElement gives a marker holding its
// name, so a failed comparison says what was absent.
std::string Text(fxtest::GameHarness& h, const std::string& name) {
    fx::GameObject* o = h.FindAny(name);
    if (!o || !o->Get<fx::UIElement>()) return "<no " + name + ">";
    return o->Get<fx::UIElement>()->text.text;
}

// The result of Find is dereferenced unchecked, so the object must exist and be shown: Find gives
// null for a hidden object, as the settings panel test relies on. The same holds for Ch below.
GameSetup& Gs(fxtest::GameHarness& h) {
    return *h.Find("GameSetup")->GetBehaviour<GameSetup>();
}
MyCharacterController& Ch(fxtest::GameHarness& h) {
    return *h.Find("Character")->GetBehaviour<MyCharacterController>();
}

// A prefs file filled before the game starts, removed afterwards.
class StoredPrefs {
  public:
    // Fills the file through a store that is local to this constructor, so the values are in place
    // before a harness is given the path.
    explicit StoredPrefs(const std::string& name, const std::function<void(fx::PrefsStore&)>& fill)
        : path_((fs::temp_directory_path() / ("fendrix_flow_" + name + ".db")).string()) {
        // A file left by a run that stopped early would add its old keys to the new ones. Removing
        // a path that does not exist is no error.
        fs::remove(path_);
        auto store = fx::SqlitePrefs::Open(path_);
        fill(*store);
    }
    // The harness using the file should be gone by now, so declare this object before the harness:
    // locals are destroyed in reverse order.
    ~StoredPrefs() { fs::remove(path_); }
    const std::string& path() const { return path_; }

  private:
    // Depends only on the name given, so two live objects with the same name would share one file.
    std::string path_;
};

TEST(GameStart, FirstLaunchWithAnEmptyStore) {
    fxtest::GameHarness h;
    h.Frames(1);
    GameSetup& gs = Gs(h);
    MyCharacterController& ch = Ch(h);
    EXPECT_EQ(gs.level, 1);
    EXPECT_EQ(gs.baseLevel, 1);
    EXPECT_EQ(gs.castleLevel, 0);
    EXPECT_EQ(gs.myCoin, 0);
    EXPECT_EQ(ch.startBombCount, 3);
    EXPECT_EQ(ch.attackSpeed, 0);
    EXPECT_EQ(ch.areaOfEffect, 0);
    EXPECT_FALSE(ch.eggUpgrade);
    EXPECT_FALSE(ch.gunUpgrade);
    const std::pair<const char*, const char*> texts[] = {
        {"levelText", "Castle 1"},         {"myCoinText", "0"},
        {"attackSpeedText", "Level 1"},    {"attackSpeedPrice", "200"},
        {"startBombCountText", "Level 1"}, {"startBombCountPrice", "2000"},
        {"areaEffectText", "Level 1"},     {"areaEffectPrice", "2000"},
    };
    for (auto [name, text] : texts)
        EXPECT_EQ(Text(h, name), text) << name;
    EXPECT_TRUE(gs.playVibration);
    EXPECT_EQ(gs.equipIndexCloth, -1);
    EXPECT_EQ(gs.equipedIndexHair, -1);
    EXPECT_TRUE(gs.myCloths.empty());
    // The first preset of the start-up ran before the setting was loaded: nothing vibrated.
    EXPECT_EQ(h.scene().counters().haptics.count("GeneralInGame.LastSecondsVibration"), 0u);
    // The build left the start screen up and the coins saved.
    EXPECT_TRUE(gs.canStart);
    EXPECT_TRUE(gs.inputBlock);
    EXPECT_EQ(h.host().platform().prefs->GetInt("myCoin", -1), 0);
    // The first build: seven chunks and the end piece; the character starts with gameWon set, so
    // the scene's own castle is replaced by a fresh one for the stored castle number, 45 past the
    // end piece's centre, and the character aims at it.
    EXPECT_EQ(h.scene().FindGameObjectsWithTag("Map").size(), 8u);
    auto castles = h.scene().FindGameObjectsWithTag("Castle");
    ASSERT_EQ(castles.size(), 1u);
    EXPECT_EQ(castles[0]->name(), "castleBase");
    EXPECT_FLOAT_EQ(castles[0]->position().z, static_cast<float>(gs.startSize + 45));
    EXPECT_EQ(ch.castle.get(), castles[0]->child(0));
    EXPECT_EQ(ch.toExplodePos.get(), castles[0]->child(1));
    EXPECT_EQ(ch.cagePos.get(), castles[0]->child(3));
    EXPECT_EQ(gs.castleEnemyCount, 1);
    h.Frames(61);
    EXPECT_FALSE(gs.inputBlock);
}

TEST(GameStart, StoredValuesAndOddOnes) {
    using Fill = std::function<void(fx::PrefsStore&)>;
    using Check = std::function<void(fxtest::GameHarness&)>;
    struct Case {
        const char* name;
        Fill fill;
        Check check;
    };
    const Case cases[] = {
        {"progress",
         [](fx::PrefsStore& p) {
             p.SetInt("level", 4);
             p.SetInt("castleLevel", 2);
             p.SetInt("baseLevel", 15);
             p.SetInt("myCoin", 1234);
             p.SetFloat("attackSpeed", 2);
             p.SetFloat("areaOfEffect", 4);
             p.SetInt("startBombCount", 5);
             p.SetInt("startPowerUpEgg", 1);
             p.SetInt("startPowerUpGun", 1);
         },
         [](fxtest::GameHarness& h) {
             EXPECT_EQ(Gs(h).level, 4);
             EXPECT_EQ(Gs(h).castleLevel, 2);
             EXPECT_EQ(Gs(h).baseLevel, 15);
             EXPECT_EQ(Text(h, "levelText"), "Castle 15");
             EXPECT_EQ(Text(h, "myCoinText"), "1234");
             EXPECT_EQ(Text(h, "attackSpeedText"), "Level 3");
             EXPECT_EQ(Text(h, "attackSpeedPrice"), "600");
             EXPECT_EQ(Text(h, "startBombCountText"), "Level 3");
             EXPECT_EQ(Text(h, "startBombCountPrice"), "6000");
             EXPECT_EQ(Text(h, "areaEffectText"), "Level 5");
             EXPECT_EQ(Text(h, "areaEffectPrice"), "10000");
             EXPECT_EQ(Text(h, "upgradeEggText"), "+2 Egg, 15s");
             EXPECT_EQ(Text(h, "upgradeEggPrice"), "MAX");
             EXPECT_EQ(Text(h, "upgradeGunText"), "2 Bullet, 8s");
             EXPECT_EQ(Text(h, "upgradeGunPrice"), "MAX");
             EXPECT_TRUE(Ch(h).eggUpgrade);
             EXPECT_TRUE(Ch(h).gunUpgrade);
             EXPECT_EQ(Ch(h).startBombCount, 5);
             // Level 4, castle 3: ten chunks and the end piece.
             EXPECT_EQ(h.scene().FindGameObjectsWithTag("Map").size(), 11u);
         }},
        {"zeros count as absent",
         [](fx::PrefsStore& p) {
             p.SetInt("level", 0);
             p.SetInt("startBombCount", 0);
         },
         [](fxtest::GameHarness& h) {
             EXPECT_EQ(Gs(h).level, 1);
             EXPECT_EQ(Ch(h).startBombCount, 3);
             EXPECT_EQ(Text(h, "startBombCountPrice"), "2000");
         }},
        {"fractional upgrade levels print plainly",
         [](fx::PrefsStore& p) { p.SetFloat("attackSpeed", 1.5f); },
         [](fxtest::GameHarness& h) {
             EXPECT_EQ(Text(h, "attackSpeedText"), "Level 2.5");
             EXPECT_EQ(Text(h, "attackSpeedPrice"), "500");
         }},
        {"wrong kinds read as absent",
         [](fx::PrefsStore& p) {
             p.SetString("level", "7");
             p.SetInt("attackSpeed", 3); // an int where a float belongs
             p.SetString("Sound", "1");
             p.SetFloat("baseLevel", 4);
         },
         [](fxtest::GameHarness& h) {
             EXPECT_EQ(Gs(h).level, 1);
             EXPECT_EQ(Gs(h).baseLevel, 1);
             EXPECT_EQ(Text(h, "attackSpeedText"), "Level 1");
             EXPECT_FLOAT_EQ(h.scene().listenerVolume, 1.0f);
             int lines = 0;
             for (const std::string& l : h.scene().log().Recent())
                 for (const char* key : {"\"level\"", "\"attackSpeed\"", "\"Sound\"", "\"baseLevel\""})
                     lines +=
                         l.find(key) != std::string::npos && l.find("prefs") != std::string::npos ? 1 : 0;
             EXPECT_EQ(lines, 4) << "one line per key";
         }},
        {"out of range values are kept and build safely",
         [](fx::PrefsStore& p) {
             p.SetInt("castleLevel", 9);
             p.SetInt("level", -3);
             p.SetInt("baseLevel", -5);
             p.SetInt("clothIndex", 40);
             p.SetInt("equipedHair", 5);
             p.SetInt("equipedCloth", -7);
         },
         [](fxtest::GameHarness& h) {
             EXPECT_EQ(Gs(h).castleLevel, 9);
             EXPECT_EQ(Gs(h).level, -3);
             EXPECT_EQ(Gs(h).clothIndex, 40);
             // A count past the list owns every item; the stored worn items are out of range and ignored.
             EXPECT_EQ(Gs(h).myCloths.size(), Gs(h).allCloths.size());
             for (auto& c : Gs(h).allCloths)
                 EXPECT_FALSE(c->GO->activeSelf());
             EXPECT_EQ(Gs(h).equipedIndexHair, 5);
             EXPECT_EQ(Gs(h).equipIndexCloth, -7);
             EXPECT_EQ(h.scene().FindGameObjectsWithTag("Map").size(), 7u + 9u + 1u);
             ASSERT_NE(h.scene().sky, nullptr);
         }},
        {"settings off",
         [](fx::PrefsStore& p) {
             p.SetInt("Sound", 0);
             p.SetInt("Music", 0);
             p.SetInt("Vibration", 0);
         },
         [](fxtest::GameHarness& h) {
             EXPECT_FALSE(Gs(h).playSound);
             EXPECT_FALSE(Gs(h).playMusic);
             EXPECT_FALSE(Gs(h).playVibration);
             EXPECT_FLOAT_EQ(h.scene().listenerVolume, 0.0f);
             EXPECT_FALSE(h.FindAny("soundOn")->activeSelf());
             EXPECT_TRUE(h.FindAny("soundOff")->activeSelf());
             EXPECT_TRUE(h.FindAny("musicOff")->activeSelf());
             EXPECT_TRUE(h.FindAny("vibrationOff")->activeSelf());
             // Loading the settings at creation is silent.
             EXPECT_EQ(h.scene().counters().sounds.count("pop"), 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredPrefs prefs(std::to_string(&c - cases), c.fill);
        fxtest::GameHarness h(prefs.path()); // a game of its own: its log starts empty
        h.Frames(1);
        c.check(h);
    }
}

TEST(GameStart, TogglesClickOnlyOnceTheSettingsPanelWasOpened) {
    fxtest::GameHarness h;
    h.Frames(1);
    GameSetup& gs = Gs(h);
    auto pops = [&] { return h.scene().counters().sounds["pop"]; };
    // Before the panel was ever opened a toggle is silent.
    gs.SetMusic(false);
    EXPECT_EQ(pops(), 0);
    EXPECT_EQ(h.host().platform().prefs->GetInt("Music", -1), 0);
    gs.SetMusic(true);

    h.Press("settingsButton");
    EXPECT_TRUE(gs.entrance);
    EXPECT_TRUE(h.Find("settings"));
    EXPECT_EQ(pops(), 1);

    // Sound off: the listener goes silent at once, the icons swap, the setting is stored.
    h.Press("soundOn");
    EXPECT_FALSE(gs.playSound);
    EXPECT_FLOAT_EQ(h.scene().listenerVolume, 0.0f);
    EXPECT_TRUE(h.Find("soundOff"));
    EXPECT_FALSE(h.Find("soundOn"));
    EXPECT_EQ(h.host().platform().prefs->GetInt("Sound", -1), 0);
    EXPECT_EQ(pops(), 2);

    h.Press("vibrationOn");
    EXPECT_FALSE(gs.playVibration);
    EXPECT_EQ(h.host().platform().prefs->GetInt("Vibration", -1), 0);
    h.Press("vibrationOff");
    EXPECT_TRUE(gs.playVibration);
    // Music off only waits for the next starting tap: nothing else changes now.
    h.Press("musicOn");
    EXPECT_FALSE(gs.playMusic);
    EXPECT_EQ(h.host().platform().prefs->GetInt("Music", -1), 0);
    EXPECT_EQ(pops(), 5);

    h.Press("settingsBack");
    EXPECT_EQ(h.Find("settings"), nullptr);
    EXPECT_EQ(pops(), 6);
    // Once opened, toggles keep clicking after the panel is closed.
    gs.SetSound(true);
    EXPECT_EQ(pops(), 7);
    EXPECT_FLOAT_EQ(h.scene().listenerVolume, 1.0f);
}

TEST(GameStart, RemoveAdsHidesTheBannerWithoutStoringAnything) {
    fxtest::GameHarness h;
    h.Frames(1);
    // Taken after start-up, which writes keys of its own. The comparison at the end covers key
    // names only, not their values.
    auto keys = h.host().platform().prefs->Keys();
    Gs(h).RemoveAds();
    EXPECT_TRUE(Gs(h).adsRemoved);
    EXPECT_EQ(h.scene().counters().ads["DisableBanner"], 1);
    EXPECT_EQ(h.host().platform().prefs->Keys(), keys);
}

TEST(GameStart, PointerOverUiTestFollowsTheLayout) {
    fxtest::GameHarness h;
    h.Frames(1);
    auto& in = h.scene().input();
    fx::Vec4 r = fx::ScreenRect(h.scene(), *h.Find("settingsButton"));
    in.PointerMove(fx::Vec2(r.x + r.z / 2, r.y + r.w / 2));
    EXPECT_TRUE(GameSetup::IsPointerOverUIObject(h.scene()));
    in.PointerMove(fx::Vec2(270, 480)); // the middle of the track: nothing there takes the pointer
    EXPECT_FALSE(GameSetup::IsPointerOverUIObject(h.scene()));
}

} // namespace

// The "reduce motion" switch: from the store when it holds the key, else the system's wish
// (unsaved); pressed, it saves the key and hands the effects layer the new state at once.
TEST(GameStart, ReduceMotionSwitchFollowsTheStoreElseTheSystemAndReachesTheEffects) {
    struct Sink : fx::VisualFxSink {
        std::vector<bool> motion;
        void Post(fx::FxEvent&&) override {}
        void SetReduceMotion(bool on) override { motion.push_back(on); }
    };
    struct Case {
        const char* name;
        int stored; // -1: no key
        bool systemWish;
        bool expect;
    };
    const Case cases[] = {
        {"nothing stored, no wish", -1, false, false},
        {"nothing stored, the system asks for less motion", -1, true, true},
        {"stored off beats the wish", 0, true, false},
        {"stored on", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredPrefs prefs(std::string("motion") + std::to_string(&c - cases), [&](fx::PrefsStore& p) {
            if (c.stored >= 0) p.SetInt("ReduceMotion", c.stored);
        });
        fxtest::GameHarness h(prefs.path());
        Sink sink;
        h.host().platform().visualFx = &sink;
        h.host().platform().prefersReducedMotion = c.systemWish;
        h.Frames(1);
        GameSetup& gs = Gs(h);
        EXPECT_EQ(gs.reduceMotion, c.expect);
        ASSERT_FALSE(sink.motion.empty());
        EXPECT_EQ(sink.motion.back(), c.expect);
        EXPECT_EQ(h.FindAny("reduceMotionOn")->activeSelf(), c.expect);
        EXPECT_EQ(h.FindAny("reduceMotionOff")->activeSelf(), !c.expect);
        // The wish alone is never written down.
        EXPECT_EQ(h.host().platform().prefs->GetInt("ReduceMotion", -1), c.stored);

        h.Press("settingsButton");
        h.Press(c.expect ? "reduceMotionOn" : "reduceMotionOff");
        EXPECT_EQ(gs.reduceMotion, !c.expect);
        EXPECT_EQ(sink.motion.back(), !c.expect);
        EXPECT_EQ(h.host().platform().prefs->GetInt("ReduceMotion", -1), c.expect ? 0 : 1);
        h.host().platform().visualFx = nullptr;
    }
}
