#pragma once
// Marks a castle block; the blocks are recognised by their tag "castleBlocks" and carry no logic.
#include "platform/core/Behaviour.h"

class CastleBlocks : public fx::BehaviourT<CastleBlocks> {
  public:
    FX_BEHAVIOUR(CastleBlocks);
    template <class V> void Reflect(V&) {}
};
