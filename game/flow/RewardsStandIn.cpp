// Stand-in for the reward texts until the rewards work lands (this file is then replaced by
// Rewards.cpp): the texts stay as they are; the plain claim button still appears on time.
#include "game/flow/GameSetup.h"

#include "platform/core/Scene.h"

// The reward texts (coins by kills, castle and power) come with the rewards.
void GameSetup::FillRewardTexts(int /*factor*/, const std::string& /*prefix*/) {}

// The plain claim button appears 2 s after the end screen.
fx::Co GameSetup::NonVideoCor() {
    co_await fx::WaitSeconds(2.0);
    if (claimNonVideoObj) claimNonVideoObj->setLocalScale(fx::Vec3(1));
}
