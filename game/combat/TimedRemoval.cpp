#include "game/combat/TimedRemoval.h"

#include "platform/core/Scene.h"

void TimedRemoval::Start() {
    // A negative lifetime from content would mean "now"; the scene treats 0 as end of frame.
    Destroy(&go(), seconds > 0 ? seconds : 0.0f);
}
