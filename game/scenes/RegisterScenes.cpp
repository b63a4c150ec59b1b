#include "game/GameModule.h"

#include "platform/core/Registry.h"

namespace game {

void RegisterScenes() {}

} // namespace game
