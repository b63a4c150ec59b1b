/*
 * Turns JSON lines into game input, frame by frame. Parse checks the text and files the actions
 * under their frame numbers; Apply takes out the entry for the frame it is given and plays it into
 * the scene's Input, or through the gate and key sink when the caller passes them. The up half of
 * a press waits under the next frame, so Apply must be called with consecutive frame numbers: it
 * looks for exact matches, and a skipped entry stays behind. Without a sink, DriveKeys turns the
 * held keys into axes and one dragged finger.
 */
#include "platform/host/Script.h"

#include "platform/core/InputLimits.h"
#include "platform/host/Host.h"
#include "platform/input/InputGate.h"
#include "platform/services/LocalAds.h"
#include "platform/ui/UIElement.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace fx {

// Tries seven heights with three columns each, row by row, and returns the first point where the
// raycast finds nothing. On a 540 x 960 screen the first try is (270, 595.2), then x 162 and 378
// at the same height.
Vec2 FreeScreenPoint(Scene& sc) {
    const Vec2 size = sc.screenSize;
    for (float y : {0.62f, 0.7f, 0.55f, 0.78f, 0.48f, 0.85f, 0.4f})
        for (float x : {0.5f, 0.3f, 0.7f}) {
            const Vec2 p(size.x * x, size.y * y);
            if (RaycastAll(sc, p).empty()) return p;
        }
    // With all 21 points taken the first candidate is returned anyway, so the caller gets a point
    // that may lie on an element.
    return Vec2(size.x * 0.5f, size.y * 0.62f);
}

// Parse accepts exactly these spellings, case included, and lists them in this order when it
// refuses a key.
const std::vector<std::string>& Script::Keys() {
    static const std::vector<std::string> keys{"Escape", "Space", "Enter", "Left", "Right", "Up", "Down",
                                               "A",      "D",     "W",     "S",    "F1",    "F9", "F11"};
    return keys;
}

bool Script::Load(const std::string& path, Script& out, std::string& error) {
    // Only a regular file: a FIFO would hang the start and /dev/zero would fill the memory.
    std::string text, why;
    if (!ReadRegularFile(path, kMaxBytes, text, why)) {
        error = "cannot read script " + path + ": " + why;
        return false;
    }
    return Parse(text, path, out, error);
}

// Adds to `out` without clearing it, and a failure leaves the actions of the earlier lines in
// place. Lines may name frames in any order; those of one frame keep their order in the text.
bool Script::Parse(const std::string& text, const std::string& source, Script& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    auto fail = [&](const std::string& why) {
        error = source + ":" + std::to_string(n) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // file.
        ++n;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#' || line.compare(first, 2, "//") == 0) continue;
        nlohmann::json j;
        // An action is one flat object: anything nested deeper is no action (and is not parsed).
        if (JsonNestingDepth(line, 2) > 2) return fail("not a JSON object of one action");
        try {
            j = nlohmann::json::parse(line);
        } catch (const nlohmann::json::exception& e) {
            return fail(std::string("not a JSON object: ") + e.what());
        }
        if (!j.is_object()) return fail("not a JSON object");
        // 60.0 is refused because the parser holds it as floating point. A number beyond the long
        // long range comes out negative here and is refused too, which also keeps `frame + 1` in
        // Apply from wrapping.
        if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long long>() < 0)
            return fail("\"frame\" must be a whole number from 0");
        std::uint64_t frame = j["frame"].get<std::uint64_t>();
        // The kind is a placeholder that the branches below replace. `hold` and `down` keep their
        // defaults, so a key line without "down" is a press.
        Action a{Action::Kind::Key, Vec2(0), "", n};
        // Screen pixels: finite numbers that fit a float.
        auto coordinate = [&](const char* k, float& out) {
            if (!j.contains(k) || !j[k].is_number()) return false;
            // The range is checked as a double first: converting a value that a float cannot hold
            // is undefined.
            const double d = j[k].get<double>();
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                return false;
            out = static_cast<float>(d);
            return true;
        };
        auto xy = [&]() -> bool { return coordinate("x", a.pos.x) && coordinate("y", a.pos.y); };
        int kinds = int(j.contains("pointer")) + int(j.contains("press")) + int(j.contains("key")) +
                    int(j.contains("ad"));
        // With exactly one kind present, the last branch below can only be "ad".
        if (kinds != 1) return fail("an action has exactly one of \"pointer\", \"press\", \"key\", \"ad\"");
        if (j.contains("pointer")) {
            // A value that is not a string becomes empty, matches no name and ends in the error
            // below; "key" and "ad" work the same way.
            std::string p = j["pointer"].is_string() ? j["pointer"].get<std::string>() : "";
            if (p == "down")
                a.kind = Action::Kind::PointerDown;
            else if (p == "move")
                a.kind = Action::Kind::PointerMove;
            else if (p == "up")
                a.kind = Action::Kind::PointerUp;
            else
                return fail("unknown pointer action \"" + p + "\" (down, move, up)");
            if (!xy()) return fail("a pointer action needs numbers \"x\" and \"y\"");
        } else if (j.contains("press")) {
            if (!j["press"].is_string() || j["press"].get<std::string>().empty())
                return fail("\"press\" names a UI element");
            a.kind = Action::Kind::Press;
            a.name = j["press"].get<std::string>();
        } else if (j.contains("key")) {
            const std::string key = j["key"].is_string() ? j["key"].get<std::string>() : "";
            const auto& keys = Keys();
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                std::string known;
                for (const std::string& k : keys) known += (known.empty() ? "" : ", ") + k;
                return fail("unknown key \"" + key + "\" (the window takes " + known + ")");
            }
            a.kind = Action::Kind::Key;
            a.name = key;
            if (j.contains("down")) {
                if (!j["down"].is_boolean()) return fail("\"down\" is true or false");
                // Giving "down" at all makes this a hold, whether true or false: no release is
                // scheduled for it.
                a.hold = true;
                a.down = j["down"].get<bool>();
            }
        } else {
            std::string o = j["ad"].is_string() ? j["ad"].get<std::string>() : "";
            if (o != "reward" && o != "close" && o != "fail") return fail("unknown ad outcome \"" + o + "\"");
            a.kind = Action::Kind::Ad;
            a.name = o;
        }
        out.actions_[frame].push_back(a);
    }
    return true;
}

// Counts scheduled releases as well, and these exist only once Apply has run the press. Without a
// gate, a lone press at frame 90 gives 90 before that frame and 91 after it; with nothing waiting
// the result is 0.
std::uint64_t Script::lastFrame() const {
    std::uint64_t last = 0;
    if (!actions_.empty()) last = actions_.rbegin()->first;
    if (!pendingUp_.empty()) last = std::max(last, pendingUp_.rbegin()->first);
    if (!keyUps_.empty()) last = std::max(last, keyUps_.rbegin()->first);
    return last;
}

void Script::DriveKeys(std::uint64_t frame, Host& host, bool tap) {
    Scene& sc = host.scene();
    Input& in = sc.input();
    // Two keys for one direction count once, and opposite keys cancel: Left with D gives 0, which
    // lifts the finger.
    auto held = [this](const char* a, const char* b) { return held_.count(a) || held_.count(b) ? 1.0f : 0.0f; };
    const float steer = held("Right", "D") - held("Left", "A");
    in.SetAxis("Horizontal", steer);
    in.SetAxis("Vertical", held("Up", "W") - held("Down", "S"));
    // As the window's keyboard: steering holds a finger and drags it at a steady rate; a tap goes
    // down on a free point and lifts in the next frame.
    if (fingerHeld_) {
        if (steer == 0.0f) {
            in.PointerUp(fingerAt_);
            fingerHeld_ = false;
        } else {
            // The step assumes 60 frames a second rather than measuring time, so a replay drags
            // equally far. At 540 pixels wide it is 0.55 * 540 / 60 = 4.95 pixels a frame.
            fingerAt_.x += steer * kKeySteerScreensPerSecond * sc.screenSize.x / 60.0f;
            in.PointerMove(fingerAt_);
        }
        return;
    }
    if (in.pointerHeld()) return; // a scripted pointer has it
    if (steer != 0.0f) {
        fingerAt_ = FreeScreenPoint(sc);
        in.PointerDown(fingerAt_);
        // The finger only goes down in this frame; the drag starts with the next call.
        fingerHeld_ = true;
    } else if (tap) {
        const Vec2 p = FreeScreenPoint(sc);
        in.PointerDown(p);
        pendingUp_[frame + 1] = p;
    }
}

// Releases due now come first, then the frame's actions in order, then the held keys, so DriveKeys
// sees their final state.
bool Script::Apply(std::uint64_t frame, Host& host, std::string& error, const KeySink& keys, InputGate* gate) {
    using Source = InputGate::Source;
    Input& in = host.scene().input();
    // Lifting before the new actions lets presses at frames 90 and 91 arrive as two separate taps.
    auto up = pendingUp_.find(frame);
    if (up != pendingUp_.end()) {
        in.PointerUp(up->second);
        pendingUp_.erase(up);
    }
    bool keysChanged = false, tap = false;
    // A key let go that went down for a press in the frame before.
    auto keyUp = [&](const std::string& key) {
        // Needed when the last key goes up: with Up released, `held_` is empty and no finger is
        // down, so only this flag makes DriveKeys run and set the axis back to 0.
        keysChanged = true;
        if (keys)
            keys(key, false);
        else
            held_.erase(key);
    };
    if (auto ups = keyUps_.find(frame); ups != keyUps_.end()) {
        for (const std::string& key : ups->second) keyUp(key);
        keyUps_.erase(ups);
    }
    auto it = actions_.find(frame);
    if (it != actions_.end()) {
        for (const Action& a : it->second) {
            switch (a.kind) {
            case Action::Kind::PointerDown:
                if (gate)
                    gate->Down(Source::Script, a.pos);
                else
                    in.PointerDown(a.pos);
                break;
            case Action::Kind::PointerMove:
                if (gate)
                    gate->Move(Source::Script, a.pos);
                else
                    in.PointerMove(a.pos);
                break;
            case Action::Kind::PointerUp:
                if (gate)
                    gate->Up(Source::Script, a.pos);
                else
                    in.PointerUp(a.pos);
                break;
            case Action::Kind::Key:
                // Escape bypasses the sink and `held_`; its "down": false does nothing, and no
                // release is scheduled.
                if (a.name == "Escape") {
                    // The back key, which the game hears (the window does not close for a script's).
                    if (a.down) {
                        if (gate)
                            gate->Key("Escape");
                        else
                            in.KeyDown("Escape");
                    }
                    break;
                }
                if (!a.down) {
                    keyUp(a.name);
                    break;
                }
                keysChanged = true;
                if (!a.hold) keyUps_[frame + 1].push_back(a.name);
                if (keys) {
                    keys(a.name, true);
                } else {
                    held_.insert(a.name);
                    if (a.name == "Space" || a.name == "Enter") tap = true;
                }
                break;
            case Action::Kind::Press: {
                // Looked up when the frame is played, since the element may appear only during the
                // run. On failure the frame's earlier actions have already taken effect and its
                // entry stays in the map.
                GameObject* o = host.scene().Find(a.name);
                if (!o || !o->Get<UIElement>()) {
                    error = "script line " + std::to_string(a.line) + ": no active UI element \"" + a.name +
                            "\" at frame " + std::to_string(frame);
                    return false;
                }
                Vec4 r = ScreenRect(host.scene(), *o);
                // The rectangle is x, y, width, height: x 100 with width 80 is tapped at 140.
                Vec2 c(r.x + r.z / 2, r.y + r.w / 2);
                if (gate) {
                    gate->Tap(Source::Script, c); // the gate lifts it in the next frame
                } else {
                    in.PointerDown(c);
                    pendingUp_[frame + 1] = c;
                }
                break;
            }
            case Action::Kind::Ad: {
                // Parse lets through only three outcomes, so the remaining one is "fail".
                AdOutcome o = a.name == "reward"  ? AdOutcome::Reward
                              : a.name == "close" ? AdOutcome::Close
                                                  : AdOutcome::Fail;
                host.ads().Resolve(o);
                break;
            }
            }
        }
        // Erased only after the loop, which still reads the entry; this is also what lets empty()
        // become true once the script is played out.
        actions_.erase(it);
    }
    // Only a script that uses these keys touches the axes and the keys' finger.
    if (!keys && (keysChanged || !held_.empty() || fingerHeld_)) DriveKeys(frame, host, tap);
    return true;
}

} // namespace fx
