// The wardrobe: wearing and taking off owned items, the wardrobe panel, the item reward screen with
// its progress bar (a quarter per won level, 12 percent per second), the claim and the skip, and
// the preview export used while making item art.
#include "game/SceneRefs.h"
#include "game/flow/ClothController.h"
#include "game/flow/GameSetup.h"
#include "game/services/AdMobScript.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Sequence.h"
#include "platform/core/Tween.h"
#include "platform/render/model/RenderReadback.h"
#include "platform/services/Platform.h"
#include "platform/storage/Png.h"
#include "platform/ui/UIElement.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr const char* kWho = "GameSetup";
constexpr float kPercentPerSecond = 12.0f;
constexpr float kQuarter = 25.0f;
constexpr int kFullBar = 4; // degree of a full bar
constexpr float kScreenTweenSeconds = 0.25f;
constexpr int kPreviewSize = 512; // pixels a side of the exported preview
constexpr const char* kPreviewFile = "wardrobe_preview.png";

/// Puts the item on (or takes it off): the item on the character and its worn marker (child 1 of
/// its button).
void Wear(ClothController& c, bool on) {
    if (fx::GameObject* g = c.GO.get())
        g->SetActive(on);
    else
        game::WarnMissing("ClothController", "GO");
    fx::GameObject* b = c.button.get();
    if (fx::GameObject* marker = b ? b->child(1) : nullptr)
        marker->SetActive(on);
    else
        game::WarnMissing("ClothController", "button child 1");
}

/// The equip press shared by clothing (`kind` true) and hair: returns the value to store.
int Equip(std::vector<fx::Ref<ClothController>>& myCloths, int& worn, int index, bool kind) {
    const int owned = static_cast<int>(myCloths.size());
    if (index == -1) return index;
    if (index == worn) {
        // The worn item pressed again comes off.
        worn = -1;
        if (index >= 0 && index < owned)
            if (ClothController* c = myCloths[static_cast<std::size_t>(index)].get()) Wear(*c, false);
        return -1;
    }
    if (index >= 0 && index < owned) {
        for (auto& r : myCloths)
            if (ClothController* c = r.get(); c && c->cloth == kind) Wear(*c, false);
        worn = index;
        if (ClothController* c = myCloths[static_cast<std::size_t>(index)].get()) Wear(*c, true);
    }
    // A button of an item not owned stores its index all the same; start-up ignores it.
    return index;
}

/// Quarter mark the bar runs up to from `degree` (0..3): 25, 50, 75, 100.
float Mark(int degree) {
    return kQuarter * static_cast<float>(degree + 1);
}

/// Fill and text of the reward screen's bar.
void ShowBar(const fx::Obj& fill, const fx::Obj& text, float percent, const std::string& label) {
    if (fx::UIElement* e = game::UiOf(fill, kWho, "clothProgess")) e->image.fillAmount = percent / 100.0f;
    game::SetText(text, label, kWho, "clothProgressText");
}

/// "N %" with the percentage truncated to an integer.
std::string WholePercent(float percent) {
    std::string s = std::to_string(static_cast<int>(percent));
    s += " %";
    return s;
}

} // namespace

void GameSetup::EquipCloth(int index) {
    game::PlaySound(pop, kWho, "pop");
    const int stored = Equip(myCloths, equipIndexCloth, index, true);
    game::StoreInt(scene(), "equipedCloth", stored, kWho);
}

void GameSetup::EquipHair(int index) {
    game::PlaySound(pop, kWho, "pop");
    const int stored = Equip(myCloths, equipedIndexHair, index, false);
    game::StoreInt(scene(), "equipedHair", stored, kWho);
}

void GameSetup::OpenMyCloths() {
    game::PlaySound(pop, kWho, "pop");
    game::SetActive(remotConfigThing, false, kWho, "remotConfigThing");
    game::SetActive(remotConfightThingText, false, kWho, "remotConfightThingText");
    game::SetActive(myClothsGO, true, kWho, "myClothsGO");
    game::SetActive(levelShower, false, kWho, "levelShower");
    game::SetActive(eggCounter, false, kWho, "eggCounter");
    game::SetActive(progressLevel, false, kWho, "progressLevel");
    game::SetActive(backButton, true, kWho, "backButton");
    game::SetActive(settingsButton, false, kWho, "settingsButton");
}

void GameSetup::BackFromMyCloths() {
    game::PlaySound(pop, kWho, "pop");
    game::SetActive(remotConfigThing, true, kWho, "remotConfigThing");
    // The caption only goes with a strip that holds at least one promoted game.
    fx::GameObject* games = remotConfigThing ? remotConfigThing->child(0) : nullptr;
    if (games && games->child(0))
        game::SetActive(remotConfightThingText, true, kWho, "remotConfightThingText");
    game::SetActive(progressLevel, true, kWho, "progressLevel");
    game::SetActive(myClothsGO, false, kWho, "myClothsGO");
    game::SetActive(levelShower, true, kWho, "levelShower");
    game::SetActive(eggCounter, true, kWho, "eggCounter");
    game::SetActive(backButton, false, kWho, "backButton");
    game::SetActive(settingsButton, true, kWho, "settingsButton");
}

void GameSetup::OpenClothingSection() {
    // 1. The buttons come with the bar's end.
    game::SetActive(getCloth, false, kWho, "getCloth");
    game::SetActive(skipCloth, false, kWho, "skipCloth");
    game::SetActive(okCloth, false, kWho, "okCloth");

    // 2. The bar where the last win left it (a stored degree out of 0..4 reads as the nearest end).
    clothProgressInt = kQuarter * static_cast<float>(std::clamp(degree, 0, kFullBar));
    ShowBar(clothProgess, clothProgressText, clothProgressInt, game::FormatNumber(clothProgressInt) + " %");

    // 3. The reward screen replaces the end screen.
    if (fx::GameObject* f = gameFinishObj.get()) {
        f->SetActive(false);
        f->setLocalScale(fx::Vec3(0));
    } else {
        game::WarnMissing(kWho, "gameFinishObj");
    }
    if (fx::GameObject* r = clothRewardObj.get()) {
        r->SetActive(true);
        fx::tween::Scale(r, fx::Vec3(1), kScreenTweenSeconds);
    } else {
        game::WarnMissing(kWho, "clothRewardObj");
    }

    // 4. Only the next item in the preview; hair items (odd places) are shown on the bare head.
    for (auto& r : myCloths)
        if (ClothController* c = r.get()) c->go().SetActive(false);
    game::SetActive(head, myCloths.size() % 2 == 1, kWho, "head");
    if (clothIndex >= 0 && clothIndex < static_cast<int>(allCloths.size()) &&
        allCloths[static_cast<std::size_t>(clothIndex)])
        allCloths[static_cast<std::size_t>(clothIndex)]->go().SetActive(true);
    else
        game::WarnMissing(kWho, "allCloths[clothIndex]");

    // 5.
    StartCoroutine(ClothProgress());
}

fx::Co GameSetup::ClothProgress() {
    co_await fx::WaitSeconds(0.5);
    canUpgrade = true;
    if (degree != kFullBar) game::PlaySound(prize, kWho, "prize");
    while (canUpgrade)
        co_await fx::NextFrame();
    if (degree == kFullBar) {
        game::SetActive(getCloth, true, kWho, "getCloth");
        game::SetActive(okCloth, false, kWho, "okCloth");
        co_await fx::WaitSeconds(0.5);
        game::SetActive(skipCloth, true, kWho, "skipCloth");
    } else {
        game::SetActive(getCloth, false, kWho, "getCloth");
        game::SetActive(okCloth, true, kWho, "okCloth");
    }
}

void GameSetup::ClothProgressStep() {
    // 1. Up to the next quarter mark; the frame after the bar passes it, it settles on the mark.
    if (degree >= 0 && degree < kFullBar) {
        const float mark = Mark(degree);
        if (clothProgressInt <= mark) {
            clothProgressInt += kPercentPerSecond * deltaTime();
            ShowBar(clothProgess, clothProgressText, clothProgressInt, WholePercent(clothProgressInt));
        } else {
            canUpgrade = false;
            clothProgressInt = mark;
            degree += 1;
            ShowBar(clothProgess, clothProgressText, mark, WholePercent(mark));
        }
    }
    // 2. A full bar stays full (also when it already was).
    if (degree == kFullBar) {
        clothProgressInt = 100.0f;
        ShowBar(clothProgess, clothProgressText, clothProgressInt, "100 %");
        canUpgrade = false;
    } else if (degree < 0 || degree > kFullBar) {
        // A stored degree out of range: the animation has nothing to run toward.
        canUpgrade = false;
    }
    // 3.
    game::StoreInt(scene(), "degree", degree, kWho);
}

void GameSetup::GetCloth() {
    if (degree == kFullBar) {
        if (AdMobScript* ads = admobScript.get())
            ads->ShowCloth();
        else
            game::WarnMissing(kWho, "admobScript");
        return;
    }
    StartCoroutine(GenerateWorldAfterGet());
}

void GameSetup::SkipCloth() {
    StartCoroutine(GenerateWorldAfterCloth());
}

fx::Co GameSetup::GenerateWorldAfterCloth() {
    co_await fx::WaitSeconds(0.1);
    degree = 0;
    game::StoreInt(scene(), "degree", 0, kWho);
    game::PlaySound(pop, kWho, "pop");
    GenerateWorld();
}

fx::Image GameSetup::toTexture2D(const fx::Obj& rTex) {
    fx::Image img;
    if (!rTex) {
        game::WarnMissing(kWho, "rt");
        return img;
    }
    // The preview camera draws into the target offscreen, 512 x 512; only a platform that draws
    // can read it back.
    fx::Platform* pf = scene().platformOrNull();
    if (!pf || !pf->readback) {
        fx::Log("GameSetup: toTexture2D: no render target can be read back here (nothing is drawn), so there is no preview");
        return img;
    }
    std::string error;
    if (!pf->readback->RenderToImage(scene(), rTex->name(), kPreviewSize, kPreviewSize, img, error)) {
        fx::LogWarning("GameSetup: toTexture2D: " + error);
        img = fx::Image{};
    }
    return img;
}

bool GameSetup::SaveTexture() {
    std::string path = saveTexturePath;
    if (path.empty()) {
        const fx::Platform* pf = scene().platformOrNull();
        const std::string dir = pf ? pf->dataDir : std::string();
        if (dir.empty()) {
            fx::LogWarning("GameSetup: SaveTexture has no saveTexturePath and no data folder");
            return false;
        }
        path = dir + "/" + kPreviewFile;
    }
    const fx::Image picture = toTexture2D(rt);
    if (picture.rgba.empty()) return false; // toTexture2D said why; nothing is written
    if (!fx::WritePngFile(path, picture)) {
        fx::LogWarning("GameSetup: SaveTexture could not write " + path);
        return false;
    }
    return true;
}
