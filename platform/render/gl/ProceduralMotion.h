#pragma once
// Procedural motion from animator parameters, applied at draw time only: the scene is never
// written, so the simulator and the window agree on every position the game reads.
//   "run" / "started"  bob up and down, lean, legs (parts named "leg...") swing about the hips
//   "attack"           an overhand throw about the shoulder of the direct children named like an
//                      arm, a hand or the egg in it (else child 0, else the whole object)
//   "dance"            spin and bounce
//   "jump"             tuck (squash and lean forward)
//   "shot"             flinch back
#include "platform/core/Math.h"

#include <unordered_map>
#include <vector>

namespace fx {

class GameObject;

class ProceduralMotion {
  public:
    /// Works out this frame's motion of every active animated object among `objects`.
    void Collect(const std::vector<GameObject*>& objects);
    /// The matrix to draw `o` with: its localToWorld() moved by the motion of itself and of its
    /// animated ancestors (nearest first).
    Mat4 WorldOf(const GameObject& o) const;
    /// Number of objects moved this frame.
    std::size_t movedCount() const { return corrections_.size(); }

  private:
    // World-space matrix applied on top of the world transform of the object and its subtree.
    std::unordered_map<const GameObject*, Mat4> corrections_;
};

} // namespace fx
