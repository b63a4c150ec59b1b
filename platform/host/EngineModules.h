#pragma once
// The engine's modules registered with the core in one fixed order, so that each component kind
// has the same number in every run (EngineModules.cpp). The host calls it before anything loads;
// a tool or test that builds scenes without a host calls it itself.
namespace fx {

/// Registers physics, render/model, ui, anim and audio (again: changes nothing).
void RegisterEngineModules();

} // namespace fx
