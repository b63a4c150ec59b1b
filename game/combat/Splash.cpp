#include "game/combat/Splash.h"

#include "game/character/MyCharacterController.h"

void Splash::OnDestroy() {
    // A level rebuild resets the count to 0 while effects still live, so it may go below 0 here.
    if (MyCharacterController* c = characterController.get()) c->splashes -= 1;
}
