#include "game/GameModule.h"

#include "platform/core/Registry.h"

namespace game {

void RegisterServices() {}

} // namespace game
