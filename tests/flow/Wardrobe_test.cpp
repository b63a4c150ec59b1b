// The wardrobe on the real content: the reward screen's bar across wins (a quarter each, at 12
// percent per second), the claim and skip buttons at a full bar, the skip, wearing and taking off
// items from the panel, the bare head of the preview, and the preview export.
#include "game/GameModule.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Log.h"
#include "platform/render/model/RenderReadback.h"
#include "platform/storage/Png.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Turns the frame counts of RunBar into seconds, so it has to match the step that one harness
// frame takes.
constexpr double kFrame = 1.0 / 60;

// Both results are dereferenced at once, so the scene must hold a "GameSetup" object with that
// behaviour. The reference points into the harness's scene and must not outlive `h`.
GameSetup& Gs(fxtest::GameHarness& h) {
    return *h.Find("GameSetup")->GetBehaviour<GameSetup>();
}

std::string Text(const fx::Obj& o) {
    return o && o->Get<fx::UIElement>() ? o->Get<fx::UIElement>()->text.text : "<none>";
}
// -1 stands for a missing element; it lies outside the 0 to 1 that the tests expect of a fill.
float Fill(const fx::Obj& o) {
    return o && o->Get<fx::UIElement>() ? o->Get<fx::UIElement>()->image.fillAmount : -1.0f;
}
// Looks at the whole hierarchy, so an element under a hidden parent counts as inactive. So does a
// null object, which means that EXPECT_FALSE(Active(x)) also passes when `x` is not there.
bool Active(const fx::Obj& o) {
    return o && o->activeInHierarchy();
}
// -99 marks a key that was never written. It has to differ from -1, which the tests expect in the
// store when nothing is worn.
int Stored(fxtest::GameHarness& h, const char* key) {
    return h.scene().platform().prefs->GetInt(key, -99);
}

/// Owns the first `n` items as a start with "clothIndex" = n would.
void Own(GameSetup& gs, int n) {
    // Emptied first, so that the list holds only what the reopening below puts there for the new
    // index.
    gs.myCloths.clear();
    // The index is both the number of owned items and the position of the next one to unlock: with
    // 1, item 0 is owned and item 1 is next.
    gs.clothIndex = n;
    gs.OpenExistingCloths();
}

/// Runs frames until the bar has run (canUpgrade set, then cleared); returns the frames it was set.
int RunBar(fxtest::GameHarness& h) {
    // The bar starts some frames after the screen opens, so the first loop waits up to 120 frames
    // (2 s). If it never starts, the expectation fails, the second loop is passed over and the
    // result is 0.
    GameSetup& gs = Gs(h);
    int waited = 0;
    while (!gs.canUpgrade && waited < 120) {
        h.Frames(1);
        ++waited;
    }
    EXPECT_TRUE(gs.canUpgrade) << "the bar never started";
    int running = 0;
    // A quarter takes about 127 frames, so the limit of 1000 only ends a bar that is stuck. The
    // frame that set canUpgrade belongs to the first loop and is not counted here.
    while (gs.canUpgrade && running < 1000) {
        h.Frames(1);
        ++running;
    }
    return running;
}

// The other tests build on this order: even positions are clothing and odd ones hair, so owning
// three items means clothing 0, hair 1 and clothing 2.
TEST(Wardrobe, ContentListsTheItemsInUnlockOrderAlternatingKinds) {
    fxtest::GameHarness h;
    GameSetup& gs = Gs(h);
    ASSERT_GE(gs.allCloths.size(), 4u);
    for (std::size_t i = 0; i < gs.allCloths.size(); ++i) {
        ClothController* c = gs.allCloths[i].get();
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->cloth, i % 2 == 0) << i;
        ASSERT_TRUE(c->GO) << i;
        EXPECT_FALSE(c->GO->activeSelf()) << i << ": nothing is worn before it is owned";
        // Child 0 of a button is the look of an owned item and child 1 the marker of a worn one.
        // Both must exist before any test reads them.
        ASSERT_TRUE(c->button && c->button->child(0) && c->button->child(1)) << i;
        EXPECT_FALSE(c->button->child(0)->activeSelf()) << i;
    }
}

TEST(Wardrobe, EachWinAddsAQuarterAndTheFourthOffersTheItem) {
    fxtest::GameHarness h;
    h.Frames(1);
    GameSetup& gs = Gs(h);
    struct Win {
        int degree;
        const char* text;
    };
    for (Win w : {Win{1, "25 %"}, Win{2, "50 %"}, Win{3, "75 %"}}) {
        gs.OpenClothingSection();
        // From the second pass on this also shows that opening the screen hides the OK button that
        // the pass before left visible.
        EXPECT_FALSE(Active(gs.okCloth));
        RunBar(h);
        h.Frames(1);
        EXPECT_EQ(gs.degree, w.degree);
        EXPECT_EQ(Stored(h, "degree"), w.degree);
        EXPECT_EQ(Text(gs.clothProgressText), w.text);
        EXPECT_FLOAT_EQ(Fill(gs.clothProgess), 0.25f * static_cast<float>(w.degree));
        EXPECT_TRUE(Active(gs.okCloth)) << w.text;
        EXPECT_FALSE(Active(gs.getCloth)) << w.text;
        EXPECT_FALSE(Active(gs.skipCloth)) << w.text;
    }
    // The next screen opens where the last one ended.
    gs.OpenClothingSection();
    // Read before any frame has run, so the text must come from the opening itself and not from
    // the bar's animation.
    EXPECT_EQ(Text(gs.clothProgressText), "75 %");
    RunBar(h);
    h.Frames(1);
    EXPECT_EQ(gs.degree, 4);
    EXPECT_EQ(Text(gs.clothProgressText), "100 %");
    EXPECT_FLOAT_EQ(Fill(gs.clothProgess), 1.0f);
    EXPECT_TRUE(Active(gs.getCloth));
    EXPECT_FALSE(Active(gs.okCloth));
    EXPECT_FALSE(Active(gs.skipCloth)) << "the skip comes 0.5 s after the claim";
    // With the one frame above, 28 frames have passed since the bar ended, or 0.47 s. The 6 below
    // make it 34, or 0.57 s, so the two checks enclose the half second.
    h.Frames(27);
    EXPECT_FALSE(Active(gs.skipCloth));
    h.Frames(6);
    EXPECT_TRUE(Active(gs.skipCloth));
}

TEST(Wardrobe, FromEmptyTheBarNeedsMoreThan25Over12SecondsToPassAQuarter) {
    fxtest::GameHarness h;
    h.Frames(1);
    GameSetup& gs = Gs(h);
    gs.OpenClothingSection();
    EXPECT_EQ(Text(gs.clothProgressText), "0 %");
    const int frames = RunBar(h);
    // 12 % per second at 60 frames a second: 125 frames reach 25 %, one more passes it and the
    // next settles on the mark (one frame either way for the start of the animation).
    const double seconds = frames * kFrame;
    // 25/12 s is exactly 125 frames, so the strict lower bound asks for at least 126 and the upper
    // one allows about 128.
    EXPECT_GT(seconds, 25.0 / 12.0) << frames;
    EXPECT_LE(seconds, 25.0 / 12.0 + 3 * kFrame) << frames;
    EXPECT_EQ(gs.degree, 1);
    // A frame adds 0.2 %, so the 126th would leave the bar at 25.2. The value must be set back to
    // the mark, or the surplus would carry over into the next win.
    EXPECT_FLOAT_EQ(gs.clothProgressInt, 25.0f);
}

TEST(Wardrobe, TheBarShowsWholePercentWhileItRuns) {
    fxtest::GameHarness h;
    h.Frames(1);
    GameSetup& gs = Gs(h);
    gs.degree = 2; // 50 -> 75
    gs.OpenClothingSection();
    EXPECT_EQ(Text(gs.clothProgressText), "50 %");
    while (!gs.canUpgrade)
        h.Frames(1);
    // 60 frames of 0.2 % take the bar from 50 to 62. The tolerance of 0.5 leaves room for two
    // frames either way.
    h.Frames(60); // about one second: 12 % more
    EXPECT_NEAR(gs.clothProgressInt, 62.0f, 0.5f);
    // The text cuts the fraction off while the fill keeps it: at 61.8 the text is "61 %" and the
    // fill 0.618.
    EXPECT_EQ(Text(gs.clothProgressText), std::to_string(static_cast<int>(gs.clothProgressInt)) + " %");
    EXPECT_NEAR(Fill(gs.clothProgess), gs.clothProgressInt / 100.0f, 1e-4f);
    // The quarter is counted when the bar arrives, not when it sets off.
    EXPECT_EQ(gs.degree, 2);
}

TEST(Wardrobe, SkipAtAFullBarEmptiesItAndTheNextWinStartsFromZero) {
    fxtest::GameHarness h;
    h.Frames(1);
    GameSetup& gs = Gs(h);
    // Set directly in place of four wins. The bar has nothing left to fill, yet canUpgrade must
    // still be set and cleared, since RunBar fails otherwise.
    gs.degree = 4;
    gs.OpenClothingSection();
    EXPECT_EQ(Text(gs.clothProgressText), "100 %");
    RunBar(h);
    // 40 frames are 0.67 s, past the half second after which the skip button appears.
    h.Frames(40);
    ASSERT_TRUE(Active(gs.skipCloth));
    h.Press("skipCloth");
    h.Frames(10);
    EXPECT_EQ(gs.degree, 0);
    // The store has to be emptied too, or the next start would bring the full bar back.
    EXPECT_EQ(Stored(h, "degree"), 0);
    EXPECT_EQ(gs.clothIndex, 0) << "the item stays locked";
    EXPECT_FALSE(Active(gs.clothRewardObj)) << "the next level is built";
    gs.OpenClothingSection();
    EXPECT_EQ(Text(gs.clothProgressText), "0 %");
    RunBar(h);
    EXPECT_EQ(gs.degree, 1);
}

TEST(Wardrobe, OkBeforeAFullBarBuildsTheNextLevel) {
    fxtest::GameHarness h;
    h.Frames(1);
    GameSetup& gs = Gs(h);
    gs.OpenClothingSection();
    RunBar(h);
    h.Frames(1);
    ASSERT_TRUE(Active(gs.okCloth));
    h.Press("okCloth");
    h.Frames(10);
    EXPECT_FALSE(Active(gs.clothRewardObj));
    EXPECT_EQ(gs.degree, 1) << "OK keeps the bar";
}

TEST(Wardrobe, PressingItemsWearsSwapsAndTakesOff) {
    struct Case {
        const char* name;
        // -1 means that nothing of that kind is worn.
        int cloth, hair; // worn before the press
        bool pressCloth; // EquipCloth, else EquipHair
        int index;       // pressed
        int wantCloth, wantHair;
        int wantStored; // under "equipedCloth" / "equipedHair"
    };
    const Case cases[] = {
        {"worn clothing pressed again comes off", 0, 1, true, 0, -1, 1, -1},
        {"another clothing item swaps, the hair stays", 0, 1, true, 2, 2, 1, 2},
        {"hair from nothing", -1, -1, false, 1, -1, 1, 1},
        {"worn hair pressed again comes off", 2, 1, false, 1, 2, -1, -1},
        {"-1 changes nothing", 0, -1, true, -1, 0, -1, -1},
        {"an item not owned changes nothing but the store", 0, 1, true, 4, 0, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fxtest::GameHarness h;
        h.Frames(1);
        GameSetup& gs = Gs(h);
        Own(gs, 3); // clothing 0, hair 1, clothing 2
        gs.EntranceEquipCloth(c.cloth);
        gs.EntranceEquipHair(c.hair);
        if (c.pressCloth)
            gs.EquipCloth(c.index);
        else
            gs.EquipHair(c.index);
        EXPECT_EQ(gs.equipIndexCloth, c.wantCloth);
        EXPECT_EQ(gs.equipedIndexHair, c.wantHair);
        // The store can differ from what is worn: pressing item 4, which is not owned, leaves
        // clothing 0 on but stores 4. Pressing -1 ends with -1 in the store, not with the -99 of a
        // missing key.
        EXPECT_EQ(Stored(h, c.pressCloth ? "equipedCloth" : "equipedHair"), c.wantStored);
        for (int i = 0; i < 3; ++i) {
            ClothController& item = *gs.myCloths[static_cast<std::size_t>(i)];
            // One test serves both kinds, because clothing has even positions and hair odd ones,
            // so an index can't match the wrong kind. A wanted -1 matches no item.
            const bool worn = i == c.wantCloth || i == c.wantHair;
            EXPECT_EQ(item.GO->activeSelf(), worn) << "item " << i;
            EXPECT_EQ(item.button->child(1)->activeSelf(), worn) << "marker " << i;
            EXPECT_TRUE(item.button->child(0)->activeSelf()) << "owned look " << i;
        }
    }
}

TEST(Wardrobe, PanelButtonsOpenWearAndClose) {
    fxtest::GameHarness h;
    h.Frames(1);
    GameSetup& gs = Gs(h);
    Own(gs, 2);
    h.Press("openClothGO");
    EXPECT_TRUE(Active(gs.myClothsGO));
    EXPECT_TRUE(Active(gs.backButton));
    EXPECT_FALSE(Active(gs.settingsButton));
    EXPECT_FALSE(Active(gs.levelShower));
    EXPECT_FALSE(Active(gs.remotConfigThing));
    ClothController& hair = *gs.myCloths[1];
    h.Press(hair.button->name());
    EXPECT_EQ(gs.equipedIndexHair, 1);
    EXPECT_TRUE(hair.GO->activeSelf());
    // A locked item's button does not take the press.
    ClothController& locked = *gs.allCloths[2];
    h.Press(locked.button->name());
    EXPECT_EQ(gs.equipIndexCloth, -1);
    // Stricter than comparing a value: EquipCloth stores even an index that is not owned, so a
    // missing key shows that the press never got that far.
    EXPECT_FALSE(h.scene().platform().prefs->HasKey("equipedCloth"));
    h.Press("backButton");
    EXPECT_FALSE(Active(gs.myClothsGO));
    EXPECT_FALSE(Active(gs.backButton));
    EXPECT_TRUE(Active(gs.settingsButton));
    EXPECT_TRUE(Active(gs.levelShower));
    EXPECT_TRUE(Active(gs.eggCounter));
    EXPECT_TRUE(Active(gs.remotConfigThing));
}

TEST(Wardrobe, PreviewShowsOnlyTheNextItemAndTheHeadForHair) {
    struct Case {
        int owned;
        bool head;
    };
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.owned);
        fxtest::GameHarness h;
        h.Frames(1);
        GameSetup& gs = Gs(h);
        Own(gs, c.owned);
        // Without this the check below would pass even if opening the screen never switched old
        // previews off.
        for (int i = 0; i < c.owned; ++i)
            gs.allCloths[static_cast<std::size_t>(i)]->go().SetActive(true); // left on by an earlier screen
        gs.OpenClothingSection();
        EXPECT_EQ(gs.head->activeSelf(), c.head);
        // go() is the item's own object, shown in the preview; GO, which the other tests check, is
        // the one worn on the character.
        for (std::size_t i = 0; i < gs.allCloths.size(); ++i)
            EXPECT_EQ(gs.allCloths[i]->go().activeSelf(), static_cast<int>(i) == c.owned) << "preview " << i;
        EXPECT_FALSE(Active(gs.gameFinishObj));
        h.Frames(20);
        EXPECT_EQ(gs.clothRewardObj->localScale(), fx::Vec3(1));
    }
}

// A render target that draws a known picture: top half red, bottom half blue.
class FakeReadback : public fx::RenderReadback {
  public:
    int calls = 0;
    std::string target;
    bool RenderToImage(fx::Scene&, const std::string& into, int width, int height, fx::Image& out,
                       std::string&) override {
        ++calls;
        target = into;
        out.width = width;
        out.height = height;
        // Four bytes a pixel, all 255, so the alpha is already opaque and the loop only has to set
        // the colours.
        out.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Rows run from the top: at 512 by 512, row 255 is the last red one and row 256,
                // at byte 524288, the first blue one.
                uint8_t* p = &out.rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
                p[0] = y < height / 2 ? 255 : 0;
                p[1] = 0;
                p[2] = y < height / 2 ? 0 : 255;
            }
        return true;
    }
};

TEST(Wardrobe, SaveTextureWritesTheReadBackPreviewToTheSetPath) {
    fxtest::GameHarness h;
    GameSetup& gs = Gs(h);
    FakeReadback rb;
    h.host().platform().readback = &rb;
    const auto path = std::filesystem::temp_directory_path() / "fendrix_wardrobe_preview_test.png";
    // A file left by an earlier run could otherwise pass for this one's export.
    std::filesystem::remove(path);
    gs.saveTexturePath = path.string();
    ASSERT_TRUE(gs.SaveTexture());
    EXPECT_EQ(rb.calls, 1);
    EXPECT_EQ(rb.target, "rt") << "the preview camera's target is the scene's rt";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fx::ReadFileBytes(path.string(), bytes));
    fx::Image img;
    ASSERT_TRUE(fx::DecodePng(bytes, img));
    EXPECT_EQ(img.width, 512);
    EXPECT_EQ(img.height, 512);
    ASSERT_EQ(img.rgba.size(), 512u * 512u * 4u);
    EXPECT_EQ(img.rgba[0], 255) << "the top row is the target's top";
    // The last pixel ends the buffer as red, green, blue, alpha, so two from the end is its blue
    // byte.
    EXPECT_EQ(img.rgba[img.rgba.size() - 2], 255) << "the bottom row is blue";
    std::filesystem::remove(path);
    // An unwritable setting fails without a file.
    gs.saveTexturePath = (path.parent_path() / "no_such_dir_fendrix" / "x.png").string();
    EXPECT_FALSE(gs.SaveTexture());
    // The platform holds a plain pointer to `rb`, which is destroyed before the harness, so it is
    // taken back first.
    h.host().platform().readback = nullptr;
}

// The window's F9 runs the game's developer action of that key: the same export, without the
// window knowing the game's objects.
TEST(Wardrobe, TheF9DeveloperActionExportsThePreview) {
    fxtest::GameHarness h;
    GameSetup& gs = Gs(h);
    FakeReadback rb;
    h.host().platform().readback = &rb;
    const auto path = std::filesystem::temp_directory_path() / "fendrix_wardrobe_preview_f9.png";
    std::filesystem::remove(path);
    gs.saveTexturePath = path.string();
    const std::vector<fx::DeveloperAction> actions = game::DeveloperActions();
    // Points into `actions`, so that list has to stay alive until the action has run.
    const fx::DeveloperAction* f9 = nullptr;
    for (const fx::DeveloperAction& a : actions)
        if (a.key == "F9") f9 = &a;
    ASSERT_NE(f9, nullptr) << "the game offers nothing on F9";
    f9->run(h.scene());
    EXPECT_EQ(rb.calls, 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
    h.host().platform().readback = nullptr;
}

TEST(Wardrobe, WithoutAGpuSaveTextureSaysSoOnceAndWritesNothing) {
    fxtest::GameHarness h;
    GameSetup& gs = Gs(h);
    const auto path = std::filesystem::temp_directory_path() / "fendrix_wardrobe_preview_none.png";
    std::filesystem::remove(path);
    gs.saveTexturePath = path.string();
    // Drops what starting the game logged, so that only the lines of this call are counted.
    fx::ClearRecentLog();
    EXPECT_FALSE(gs.SaveTexture());
    EXPECT_FALSE(std::filesystem::exists(path));
    int lines = 0;
    // A line with both words counts once. Silence and a repeated message both miss the expected 1.
    for (const std::string& l : fx::RecentLog())
        if (l.find("toTexture2D") != std::string::npos || l.find("SaveTexture") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

} // namespace
