// The small follow scripts: the light on the character, the floating count text behind it, and the
// hand hint swinging without end.
#include "game/character/HandTranslate.h"
#include "game/character/LightFollow.h"
#include "game/character/TextController.h"
#include "tests/character/RunFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(FollowScripts, LightAndTextFollowTheCharacter) {
    fxtest::RunFixture f;
    auto& light = f.scene.CreateObject("Directional Light")->AddBehaviour<LightFollow>();
    fx::GameObject* text = f.scene.CreateObject("minusText");
    text->setPosition(fx::Vec3(0.1f, 1.3f, -1.2f));
    text->AddBehaviour<TextController>().toFollow = f.character->handle();
    f.Frame();
    EXPECT_EQ(light.character.get(), f.character); // found by name on the first frame
    f.Place(fx::Vec3(1.5f, 0.2f, 42));
    f.Frame();
    EXPECT_EQ(light.go().position(), fx::Vec3(1.5f, 0.2f, 42));
    // The text keeps its own x and y and sits 0.4 behind the character.
    EXPECT_EQ(text->position(), fx::Vec3(0.1f, 1.3f, 41.6f));
}

TEST(FollowScripts, HandSwingsRightLeftRightForever) {
    fxtest::RunFixture f;
    fx::GameObject* canvas = f.Ui("hintCanvas");
    fx::GameObject* hand = f.Ui("hand", canvas);
    hand->AddBehaviour<HandTranslate>();
    struct Mark {
        int frame; // of 0.25 s; the first swing starts on frame 1, each swing lasts 8 frames
        float x;
    };
    int at = 0;
    for (const Mark& m : {Mark{5, 30}, Mark{9, 60}, Mark{13, 7.5f}, Mark{17, -45}, Mark{21, 7.5f},
                          Mark{25, 60}, Mark{33, -45}, Mark{41, 60}}) {
        while (at < m.frame) {
            f.Frame(0.25);
            ++at;
        }
        EXPECT_NEAR(hand->localPosition().x, m.x, 1e-3f) << "frame " << m.frame;
        // A UI hand is laid out by its anchored position, which follows.
        EXPECT_FLOAT_EQ(hand->Get<fx::UIElement>()->anchoredPosition.x, hand->localPosition().x);
    }
}

} // namespace
