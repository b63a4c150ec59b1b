#pragma once
// The contact protocol every hurting obstacle shares: on the first contact with the character
// (tag "Player") the obstacle costs one egg, and the character flinches ("shot" raised for 0.2 s).
// Each obstacle keeps its own `ch` and one OnceHurt member; these helpers work on them.
#include "platform/core/Behaviour.h"

class MyCharacterController;

namespace game {

/// What makes an obstacle's hurt once-only: whether it has hurt, and the character that flinched
/// (the `delay` lowers "shot" on it). Reflected as the obstacle's own `donce` and `mycc` fields,
/// after the obstacle's others, so content and the state dump see the names they always had.
struct OnceHurt {
    bool donce = false;                  // has hurt the character; never reset
    fx::Ref<MyCharacterController> mycc; // the character that flinched

    template <class V> void Reflect(V& v) {
        v("donce", donce);
        v("mycc", mycc);
    }
};

/// Before the first frame: the character's behaviour on the object named "Character" (warned once
/// per obstacle type when missing).
fx::Ref<MyCharacterController> FindCharacter(fx::Scene& scene, const char* who);

/// Steps 1 to 3 of the protocol: a "Player" contact while `hurt.donce` is clear sets it and takes
/// one egg (`ball` is passed on to Count). Returns the touching character for the flinch, or
/// nullptr when the contact does nothing.
MyCharacterController* TakeEgg(fx::GameObject& other, const fx::Ref<MyCharacterController>& ch,
                               OnceHurt& hurt, bool ball, const char* who);

/// Steps 4 and 5: raises "shot" on `c`, keeps it in `hurt.mycc` and starts the `delay` that lowers it.
void Flinch(fx::Behaviour& self, MyCharacterController& c, OnceHurt& hurt);

/// The whole protocol. `flinchInForce` false skips the flinch while the character is in force
/// mode (the egg is lost anyway). True when this contact hurt the character.
bool HurtOnContact(fx::Behaviour& self, fx::GameObject& other, const fx::Ref<MyCharacterController>& ch,
                   OnceHurt& hurt, bool ball, bool flinchInForce, const char* who);

/// The `delay` sequence: `seconds` later lowers "shot" on the character kept in `mycc`.
fx::Co ShotOff(fx::Ref<MyCharacterController> mycc, float seconds = 0.2f);

/// Raises or lowers the character's "shot" animation parameter.
void SetShot(MyCharacterController& c, bool on);

} // namespace game
