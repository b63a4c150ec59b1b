#pragma once
// The three hammers share everything but their spin: each turns about one of its own axes at a
// fixed rate from its first frame, and costs one egg and a flinch (none in force mode) the first
// time the character runs into it.
#include "game/character/MyCharacterController.h"
#include "game/obstacles/ObstacleContact.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"

template <class Derived> class SpinningHammer : public fx::BehaviourT<Derived> {
  public:
    fx::Ref<MyCharacterController> ch; // found at set-up by the name "Character"

    template <class V> void Reflect(V& v) {
        v("ch", ch);
        hurt.Reflect(v);
    }

    void Start() override { ch = game::FindCharacter(this->scene(), Derived::kTypeName); }
    void Update() override { this->go().Rotate(Derived::kSpin * this->deltaTime()); }
    void OnTriggerEnter(fx::GameObject& other) override {
        game::HurtOnContact(*this, other, ch, hurt, false, false, Derived::kTypeName);
    }

  private:
    game::OnceHurt hurt; // the one egg and flinch it costs the character, once
};
