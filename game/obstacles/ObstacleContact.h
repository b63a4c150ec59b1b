#pragma once
// The contact protocol every hurting obstacle shares: on the first contact with the character
// (tag "Player") the obstacle costs one egg, and the character flinches ("shot" raised for 0.2 s).
// Each obstacle keeps its own `ch`, `donce` and `mycc` fields; these helpers work on them.
#include "platform/core/Behaviour.h"

class MyCharacterController;

namespace game {

/// Before the first frame: the character's behaviour on the object named "Character" (warned once
/// per obstacle type when missing).
fx::Ref<MyCharacterController> FindCharacter(fx::Scene& scene, const char* who);

/// Steps 1 to 3 of the protocol: a "Player" contact while `donce` is clear sets `donce` and takes
/// one egg (`ball` is passed on to Count). Returns the touching character for the flinch, or
/// nullptr when the contact does nothing.
MyCharacterController* TakeEgg(fx::GameObject& other, const fx::Ref<MyCharacterController>& ch, bool& donce,
                               bool ball, const char* who);

/// Steps 4 and 5: raises "shot" on `c`, keeps it in `mycc` and starts the `delay` that lowers it.
void Flinch(fx::Behaviour& self, MyCharacterController& c, fx::Ref<MyCharacterController>& mycc);

/// The whole protocol. `flinchInForce` false skips the flinch while the character is in force
/// mode (the egg is lost anyway). True when this contact hurt the character.
bool HurtOnContact(fx::Behaviour& self, fx::GameObject& other, const fx::Ref<MyCharacterController>& ch,
                   bool& donce, fx::Ref<MyCharacterController>& mycc, bool ball, bool flinchInForce,
                   const char* who);

/// The `delay` sequence: `seconds` later lowers "shot" on the character kept in `mycc`.
fx::Co ShotOff(fx::Ref<MyCharacterController> mycc, float seconds = 0.2f);

/// Raises or lowers the character's "shot" animation parameter.
void SetShot(MyCharacterController& c, bool on);

} // namespace game
