#pragma once
// Checks what the combat behaviours require of the objects and templates they are put on, which
// the content loader cannot know: an enemy is tagged "Enemy" with a trigger collider, a rigid body
// and a holder; an "Enemy" has its EnemyController; a group's area volume finds its leader; a
// pickup has its model; every castle piece the blast reaches has a rigid body and a box collider;
// and the templates these behaviours copy carry the behaviours that are set on the copies.
#include <string>
#include <vector>

namespace fx {
class Scene;
}

/// One message per fault ("enemyGroup1/leader/enemy: ..."), found in every scene object and in
/// every template reachable from a behaviour's fields; empty when the content is sound.
std::vector<std::string> ValidateCombatContent(fx::Scene& scene);
