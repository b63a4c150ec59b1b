#pragma once
// Checks, after loading, what the level build relies on and the loader cannot know: pools that are
// not empty, chunks of forward scale 1 or 3 tagged "Map", end pieces with their "speedUp" and
// "speedDown" trigger volumes, castles with their target children, parts and cannons, and (given
// the content folder) that every obstacle, hazard and pickup template is placed by a pool's chunk.
#include <string>
#include <vector>

namespace fx {
class Scene;
}

/// One message per fault, each naming the content file (when `contentDir` is given and the template
/// is found in it) and the object; empty when the content is sound.
std::vector<std::string> ValidateContent(fx::Scene& scene, const std::string& contentDir = "");
