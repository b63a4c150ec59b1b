#pragma once
// The run fixture plus what the level end touches: the end screens and their texts, the sounds the
// finishes play, the advertising and review behaviours, a castle with its hanging cage and the girl,
// and the contact templates. No content files, so each test sets exactly the state it needs.
#include "game/combat/FollowingBomb.h"
#include "game/services/IARManager.h"
#include "platform/services/ReviewService.h"
#include "tests/character/RunFixture.h"

#include <string>

namespace fxtest {

struct FinishFixture : RunFixture {
    FinishFixture() : review([this](std::function<void()> fn) { scene.Post(std::move(fn)); }) {
        platform.review = &review;

        fx::GameObject* canvas = Ui("Canvas");
        auto text = [&](fx::Obj& field, const char* name) {
            field = Ui(name, canvas)->handle();
            field->Get<fx::UIElement>()->hasText = true;
        };
        for (auto [field, name] :
             {std::pair{&gs->levelText, "levelText"}, std::pair{&gs->resultText, "resultText"},
              std::pair{&gs->claimNonVideoText, "claimNonVideoText"}, std::pair{&gs->claimText, "claimText"},
              std::pair{&gs->powerMultText, "powerMultText"},
              std::pair{&gs->manKillMultText, "manKillMultText"}, std::pair{&gs->myCoinText, "myCoinText"}})
            text(*field, name);
        for (auto [field, name] :
             {std::pair{&gs->blackFilter, "blackFilter"}, std::pair{&gs->failScreen, "failScreen"},
              std::pair{&gs->gameFinishObj, "gameFinishObj"},
              std::pair{&gs->claimNonVideoObj, "claimNonVideoObj"},
              std::pair{&gs->inGameProgress, "inGameProgress"}, std::pair{&gs->tapTap, "tapTap"},
              std::pair{&gs->adNotReady, "adNotReady"}})
            *field = Ui(name, canvas)->handle();
        gs->failScreen->SetActive(false);
        gs->gameFinishObj->SetActive(false);
        for (auto [field, name] :
             {std::pair{&gs->castle1Obj, "castle1Obj"}, std::pair{&gs->castle2Obj, "castle2Obj"},
              std::pair{&gs->castle3Obj, "castle3Obj"}}) {
            fx::GameObject* icon = Ui(name, canvas);
            for (const char* state : {"toCome", "current", "done"})
                Ui(state, icon);
            *field = icon->handle();
        }

        // Sounds are counted by clip name.
        for (auto [field, name] :
             {std::pair{&gs->win, "win"}, std::pair{&gs->loose, "loose"}, std::pair{&gs->pop, "pop"},
              std::pair{&gs->saveTheGirlSound, "saveTheGirlSound"},
              std::pair{&gs->saveTheGirlFailSound, "saveTheGirlFailSound"},
              std::pair{&gs->cageDownSound, "cageDownSound"}})
            *field = Sound(name);
        for (auto [field, name] :
             {std::pair{&ch->gameEndSound2, "gameEndSound2"}, std::pair{&ch->dengeSound, "dengeSound"},
              std::pair{&ch->powerUp, "powerUp"}, std::pair{&ch->collectCoin, "collectCoin"},
              std::pair{&ch->takla, "takla"}, std::pair{&ch->jumpSound, "jumpSound"},
              std::pair{&ch->countDown, "countDown"}, std::pair{&ch->cannonGetSound, "cannonGetSound"}})
            *field = Sound(name);

        fx::GameObject* ads = scene.CreateObject("AdMobScript");
        auto& admob = ads->AddBehaviour<AdMobScript>();
        admob.gs = gs;
        gs->admobScript = &admob;
        fx::GameObject* iarObj = scene.CreateObject("IARManager");
        iar = &iarObj->AddBehaviour<IARManager>();
        gs->_IARManager = iar;

        // The castle: its aim point (the flight lands 4 below and 5 beyond it) and the cage hanging
        // beside it, with the girl and, as the cage's child 1, the bars removed on rescue.
        castle = scene.CreateObject("castle");
        castle->setPosition(fx::Vec3(0, 4, 195));
        ch->castle = castle->handle();
        cage = scene.CreateObject("cage");
        cage->setPosition(fx::Vec3(10.5f, 10, 200));
        girl = scene.CreateObject("girl", cage);
        girl->setTag("Princess");
        girl->Add<fx::Animator>();
        bars = scene.CreateObject("bars", cage)->handle();
        ch->cagePos = cage->handle();

        ch->getPowerUp = Template("getPowerUp");
        ch->getPowerUp->AddBehaviour<FollowingBomb>();
        ch->diamondGet = Template("diamondGet");
        gs->girlSaveExplosion = Template("girlSaveExplosion");
    }

    fx::Obj Sound(const char* clip) {
        fx::GameObject* o = scene.CreateObject(clip);
        o->Add<fx::AudioSource>().clip = clip;
        return o->handle();
    }
    /// A trigger volume the character touches, by tag.
    fx::GameObject* Volume(const std::string& tag, fx::GameObject* parent = nullptr) {
        fx::GameObject* o = scene.CreateObject(tag, parent);
        o->setTag(tag);
        return o;
    }
    /// Runs frames of 1/60 s until `seconds` of real time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
    int Sounds(const std::string& clip) { return scene.counters().sounds[clip]; }
    int Ads(const std::string& call) { return scene.counters().ads[call]; }
    int ReviewAsks() { return scene.counters().services["IARManager.ShowRateUs"]; }
    std::string Text(const fx::Obj& o) const { return o->Get<fx::UIElement>()->text.text; }
    int StoredInt(const std::string& key) { return prefs.GetInt(key); }

    fx::LocalReview review;
    IARManager* iar = nullptr;
    fx::GameObject* castle = nullptr;
    fx::GameObject* cage = nullptr;
    fx::GameObject* girl = nullptr;
    fx::Obj bars;
};

} // namespace fxtest
