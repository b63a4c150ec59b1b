// CastleBlocks has no behaviour of its own: the castle blast finds blocks by their tag.
#include "game/combat/CastleBlocks.h"
