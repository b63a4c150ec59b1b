#pragma once
// Procedural motion from animator parameters, applied at draw time only: the scene is never
// written, so the simulator and the window agree on every position the game reads. The animator's
// content names the bool parameter of each motion and the parts it swings (`AnimMotion`):
//   stride   bob up and down, lean, the legs (descendants named by `legs`) swing about the hips
//   spin     spin and bounce, instead of the stride
//   slump    hang the head
//   tuck     squash and lean forward
//   flinch   lean back and return
//   toss     an overhand throw about the shoulder of the direct children named by `tossParts`
//            (else child 0, else the whole object)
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
