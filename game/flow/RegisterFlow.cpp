#include "game/GameModule.h"

#include "platform/core/Registry.h"

namespace game {

void RegisterFlow() {}

} // namespace game
