// CastleController has no behaviour of its own: the level build reads and activates its parts.
#include "game/combat/CastleController.h"
