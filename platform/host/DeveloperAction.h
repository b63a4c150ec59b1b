#pragma once
// A development tool the game offers on one of the window's keys (HostOptions::developerActions),
// so that the window binds the key without knowing the game's objects or methods.
#include <functional>
#include <string>

namespace fx {

class Scene;

struct DeveloperAction {
    std::string key;  // the window's key, as a script names it ("F9")
    std::string what; // what it does, in a few words
    std::function<void(Scene&)> run;
};

} // namespace fx
