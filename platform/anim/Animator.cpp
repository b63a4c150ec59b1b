/*
 * Moves the clips forward one step: a clip's bool parameter starts or resets it, its speed
 * parameter scales the step, and its event fires at most once per pass.
 */
#include "platform/anim/Animator.h"

namespace fx {

void Animator::Advance(float dt, const std::function<void(const std::string&)>& onEvent) {
    phase += dt;
    for (auto& c : clips) {
        bool want = !c.playWhile.empty() && GetBool(c.playWhile);
        if (!want) {
            // A clip that is no longer wanted ends; the next request plays it from its start.
            c.playing = false;
            c.time = 0;
            c.eventFired = false;
            continue;
        }
        if (!c.playing) {
            c.playing = true;
            c.time = 0;
            c.eventFired = false;
        }
        // A named speed parameter that was never set reads as 0, so the clip stands still.
        float speed = c.speedParam.empty() ? 1.0f : GetFloat(c.speedParam);
        c.time += dt * speed;
        if (!c.eventFired && c.eventAt >= 0 && c.time >= c.eventAt) {
            c.eventFired = true;
            // Runs inside the loop over clips, so the callback must not add or remove clips.
            if (onEvent && !c.eventName.empty()) onEvent(c.eventName);
        }
        if (c.time >= c.length) {
            if (c.loop) {
                // Keeps the overshoot: with length 1.0, a time of 1.1 goes on from 0.1.
                c.time -= c.length;
                c.eventFired = false;
            } else {
                c.time = c.length;
            }
        }
    }
}

} // namespace fx
