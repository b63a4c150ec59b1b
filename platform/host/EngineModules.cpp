// The one place that knows every engine module: the host stands above them all. The order fixes
// the component kinds' numbers, and with them the order in which content adds an object's
// components: the rigid body before the collider, so the physics world first meets the body.
#include "platform/host/EngineModules.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "platform/render/model/Materials.h"
#include "platform/ui/UIElement.h"

namespace fx {

void RegisterEngineModules() {
    RegisterPhysicsModule();
    RegisterModelModule();
    RegisterUIModule();
    RegisterAnimModule();
    RegisterAudioModule();
}

} // namespace fx
