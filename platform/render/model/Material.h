#pragma once
// Shared materials: named colours ("_Color", "_WaterColor", ...) that every object drawn with the
// material shows. Changing a colour changes every object that uses it.
#include "platform/core/Math.h"

#include <map>
#include <string>

namespace fx {

class Material {
  public:
    explicit Material(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    /// The colour under `prop` (white when it was never set).
    Color GetColor(const std::string& prop = "_Color") const;
    void SetColor(const std::string& prop, Color c) { colors_[prop] = c; }
    void SetColor(Color c) { colors_["_Color"] = c; }
    bool HasColor(const std::string& prop) const { return colors_.count(prop) != 0; }
    const std::map<std::string, Color>& colors() const { return colors_; }
    /// How the renderer draws it: "lit" (default), "unlit", "water", "sky", or "hole": not drawn
    /// itself, it takes its shape out of every surface drawn with a material cut by holes.
    std::string shader = "lit";
    /// Not drawn where a "hole" lies over it (the track's floor under a pit or beside a beam).
    bool cutByHoles = false;

  private:
    std::string name_;
    std::map<std::string, Color> colors_;
};

} // namespace fx
