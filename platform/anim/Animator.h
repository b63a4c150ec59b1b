#pragma once
// Animation state machines reduced to what the game drives: bool and float parameters, layer
// weights, and clips with events. A clip plays while its bool parameter is set; its speed follows a
// float parameter; an event at a point of the clip calls back into the game (the throw clip calls
// Throw when the egg leaves the hand).
#include "platform/core/Component.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fx {

struct AnimClip {
    std::string name;
    std::string playWhile;     // bool parameter that plays the clip ("attack")
    std::string speedParam;    // float parameter that scales its speed ("attackSpeed"); empty: 1
    float length = 1.0f;       // seconds at speed 1
    float eventAt = -1.0f;     // seconds into the clip at which the event fires; < 0: none
    std::string eventName;     // name of the game callback ("Throw")
    bool loop = true;
    // Playback state.
    float time = 0;
    bool playing = false;
    bool eventFired = false;
};

class Animator : public ComponentT<Animator> {
  public:
    void SetBool(const std::string& n, bool v) { bools[n] = v; }
    bool GetBool(const std::string& n) const {
        auto it = bools.find(n);
        return it != bools.end() && it->second;
    }
    void SetFloat(const std::string& n, float v) { floats[n] = v; }
    float GetFloat(const std::string& n) const {
        auto it = floats.find(n);
        return it == floats.end() ? 0.0f : it->second;
    }
    void SetLayerWeight(int layer, float w) { layerWeights[layer] = w; }
    float GetLayerWeight(int layer) const {
        auto it = layerWeights.find(layer);
        return it == layerWeights.end() ? (layer == 0 ? 1.0f : 0.0f) : it->second;
    }
    /// Advances the clips by `dt` seconds of scaled time and fires their events through `onEvent`.
    void Advance(float dt, const std::function<void(const std::string&)>& onEvent);

    std::map<std::string, bool> bools;
    std::map<std::string, float> floats;
    std::map<int, float> layerWeights;
    std::vector<AnimClip> clips;
    /// Seconds the object has been animated; drives procedural motion in the renderer.
    float phase = 0;
};

/// Registers the animator with the core (AnimModule.cpp): its content reader ("animator": bools,
/// floats, clips), its dump writer and the frame hook that advances every animator after the tweens.
void RegisterAnimModule();
/// The animator's parameters and layer weights as the state dump writes them.
nlohmann::json DumpAnimator(const Animator& a);

} // namespace fx
