#pragma once
// The start screen's one-line notice that progress will not be kept: shown while the saved file
// cannot be opened, read or written (the game then plays on from memory). It sits on the start
// screen, so it comes and goes with it.
#include "platform/core/Behaviour.h"

#include <string>

class SaveNotice : public fx::BehaviourT<SaveNotice> {
  public:
    FX_BEHAVIOUR(SaveNotice);

    std::string notice; // the line shown, set in the scene
    bool shown = false; // runtime: the store has reported a problem

    template <class V> void Reflect(V& v) {
        v("notice", notice);
        v("shown", shown);
    }

    /// Starts empty: nothing is said while saving works.
    void Start() override;
    /// Shows the notice once the store reports that it cannot save (at start-up or later on).
    void Update() override;

  private:
    void Show(bool on);
};
