#pragma once
// The simulator's state dump: one JSON object with the frame, time, the behaviours and animators
// the game registered for it (Registry::RegisterDumpSection), every UI element by name, every
// tagged object with its behaviours' fields, the materials, the prefs and the counters. Generic
// over each behaviour's Reflect, so every field a behaviour declares appears without further work.
#include <string>

namespace fx {

class Scene;

/// The state as one line of JSON (no trailing newline).
std::string DumpState(Scene& scene);

} // namespace fx
