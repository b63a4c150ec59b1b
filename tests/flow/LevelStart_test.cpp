// What a new level start clears beyond the reset list: state a previous run could leave behind.
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelStart, ClearsTheLastShortJumpAndAnOpenDrag) {
    fxtest::GameHarness h;
    h.Frames(2);
    auto* gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
    auto* ch = h.Find("Character")->GetBehaviour<MyCharacterController>();
    // As a run could leave them: a landing far down the old track, a press never released.
    ch->jumpEndPos = fx::Vec3(0, 0.2f, 150);
    ch->shortJump = true;
    ch->clicked = true;
    ch->canMove = true;
    ch->mousePosx = 400;
    gs->GenerateWorld();
    h.Frames(2);
    EXPECT_EQ(ch->jumpEndPos, fx::Vec3(0));
    EXPECT_FALSE(ch->shortJump);
    EXPECT_FALSE(ch->clicked);
    EXPECT_FALSE(ch->canMove);
    // The ground hold is on from the start line.
    EXPECT_FLOAT_EQ(h.Find("Character")->position().y, 0.2f);
}

} // namespace
