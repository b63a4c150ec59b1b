/*
 * Turns a file of timed steps into input on a joystick that SDL simulates. Load checks and sorts
 * the steps, Attach creates the device, and Play, called with a rising frame number, sends what
 * has come due. next_ marks the first step not yet played, so a step is not sent twice.
 */
#include "platform/window/VirtualPad.h"

#include "platform/core/InputLimits.h"
#include "platform/core/Log.h"
#include "platform/host/Script.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace fx {

// Clearing the pointer makes a second call harmless: the window closes the pad before it stops
// SDL's subsystem, and the destructor calls this again.
void VirtualPad::Close() {
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
}

bool VirtualPad::Load(const std::string& path, std::string& error) {
    std::string text, why;
    if (!ReadRegularFile(path, Script::kMaxBytes, text, why)) {
        error = "cannot read the virtual gamepad's steps " + path + ": " + why;
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Counting \r as blank lets empty lines of CRLF files pass; a # marks a comment only in
        // the first column.
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(n) + ": ";
        // A line nested too deeply becomes null without being parsed, and bad JSON gives a
        // discarded value instead of an exception; the object test below refuses both.
        nlohmann::json j =
            JsonNestingDepth(line, 2) > 2 ? nlohmann::json() : nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("frame") || !j["frame"].is_number_unsigned()) {
            error = where + "a step is an object with a \"frame\" from 0";
            return false;
        }
        Step st;
        st.frame = j["frame"].get<std::uint64_t>();
        if (j.contains("button") && j["button"].is_string() && j.contains("down") && j["down"].is_boolean()) {
            st.id = SDL_GameControllerGetButtonFromString(j["button"].get<std::string>().c_str());
            st.value = j["down"].get<bool>() ? 1.0f : 0.0f;
            if (st.id == SDL_CONTROLLER_BUTTON_INVALID) {
                error = where + "unknown button (SDL's names: a, b, back, start, dpleft, ...)";
                return false;
            }
        } else if (j.contains("axis") && j["axis"].is_string() && j.contains("value") &&
                   j["value"].is_number()) {
            st.axis = true;
            st.id = SDL_GameControllerGetAxisFromString(j["axis"].get<std::string>().c_str());
            st.value = std::clamp(j["value"].get<float>(), -1.0f, 1.0f);
            if (st.id == SDL_CONTROLLER_AXIS_INVALID) {
                error = where + "unknown axis (SDL's names: leftx, lefty, ...)";
                return false;
            }
        } else {
            error = where + "a step has \"button\" with \"down\", or \"axis\" with \"value\"";
            return false;
        }
        steps_.push_back(st);
    }
    // Stable, so that a press and a release written for one frame keep their order.
    std::stable_sort(steps_.begin(), steps_.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return true;
}

void VirtualPad::Attach() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Steps hold SDL's controller numbers and Play uses them as the joystick's own indices, so the
    // device needs an axis and a button for each.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Fendrix virtual gamepad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0 || !(joystick_ = SDL_JoystickOpen(index)))
        LogWarning(std::string("window: no virtual gamepad: ") + SDL_GetError());
}

void VirtualPad::Play(std::uint64_t frame) {
    // With steps at 30, 30 and 40, Play(30) sends two and stops at the third; a repeated 30, as
    // while the window is paused, sends nothing.
    for (; next_ < steps_.size() && steps_[next_].frame <= frame; ++next_) {
        if (!joystick_) continue;
        const Step& st = steps_[next_];
        // A value of -0.8 becomes -26214; the ends, -32767 and 32767, both fit a Sint16.
        if (st.axis)
            SDL_JoystickSetVirtualAxis(joystick_, st.id, Sint16(std::lround(st.value * 32767.0f)));
        else
            SDL_JoystickSetVirtualButton(joystick_, st.id, st.value > 0 ? 1 : 0);
    }
}

} // namespace fx
