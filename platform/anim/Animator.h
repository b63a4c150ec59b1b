#pragma once
// Animation state machines reduced to what the game drives: bool and float parameters, layer
// weights, and clips with events. A clip plays while its bool parameter is set; its speed follows a
// float parameter; an event at a point of the clip calls back into the game (a throw clip's event
// when the thrown thing leaves the hand). The content also says which parameter draws which
// procedural motion, and which parts of the object it swings (`AnimMotion`).
#include "platform/core/Component.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fx {

struct AnimClip {
    std::string name;
    std::string playWhile;  // bool parameter that plays the clip ("throwing")
    std::string speedParam; // float parameter that scales its speed ("throwSpeed"); empty: 1
    float length = 1.0f;    // seconds at speed 1
    float eventAt = -1.0f;  // seconds into the clip at which the event fires; < 0: none
    std::string eventName;  // name of the game callback ("Release")
    bool loop = true;
    // Playback state.
    float time = 0;
    bool playing = false;
    bool eventFired = false;
};

/// Which bool parameter draws which procedural motion (platform/render/gl/ProceduralMotion.h), and
/// the parts of the object a motion swings; content: "animator": {"motion": {...}}. Drawn only:
/// the scene and the state dump never see it. An empty parameter draws no such motion.
struct AnimMotion {
    std::string stride; // bob and lean while running; the legs swing about the hips
    std::string spin;   // spin and bounce (instead of the stride)
    std::string slump;  // hang the head: slump forward, sink, sway
    std::string tuck;   // squash and lean forward
    std::string flinch; // lean back and return, over the clip played while it is set
    std::string toss;   // an overhand throw about the shoulder, over the clip played while it is set
    // The direct children that throw: those whose names hold one of these (lower case, any case in
    // the name); none named: the first child, else the whole object.
    std::vector<std::string> tossParts;
    // The descendants (five levels down) that stride: those whose names start with one of these.
    std::vector<std::string> legs;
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
    AnimMotion motion;
    /// Seconds the object has been animated; drives procedural motion in the renderer.
    float phase = 0;
};

/// Registers the animator with the core (AnimModule.cpp): its content reader ("animator": bools,
/// floats, clips, motion), its dump writer and the frame hook that advances every animator after the tweens.
void RegisterAnimModule();
/// The animator's parameters and layer weights as the state dump writes them.
nlohmann::json DumpAnimator(const Animator& a);

} // namespace fx
