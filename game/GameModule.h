#pragma once
// Registers every behaviour, bound method and tag of the game with the content loader.
#include "platform/core/ContentLoader.h"
#include "platform/host/DeveloperAction.h"

#include <set>
#include <string>
#include <vector>

namespace game {

void RegisterGame();
/// What the game scene (scene 1) must hold for the game to run, for the host's check at the start.
std::vector<fx::SceneRequirement> RequiredObjects();
/// The game's development tools on the window's keys (F9: the wardrobe preview's export).
std::vector<fx::DeveloperAction> DeveloperActions();

// One per subsystem, each in its own folder.
void RegisterFlow();
/// The end screen's claim and skip buttons (called by RegisterFlow).
void RegisterFinish();
/// The upgrade shop's buttons (called by RegisterFlow).
void RegisterShop();
/// The wardrobe's buttons (called by RegisterFlow).
void RegisterWardrobe();
void RegisterCharacter();
void RegisterCombat();
void RegisterObstacles();
/// The type names of the track obstacles' behaviours (moving obstacles, gates, balls and zones).
const std::set<std::string>& ObstacleBehaviours();
void RegisterServices();
void RegisterScenes();

} // namespace game
