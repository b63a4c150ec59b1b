#include "platform/host/Script.h"

#include "platform/host/Host.h"
#include "platform/input/InputGate.h"
#include "platform/services/LocalAds.h"
#include "platform/ui/UIElement.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace fx {

bool Script::Load(const std::string& path, Script& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path, out, error);
}

bool Script::Parse(const std::string& text, const std::string& source, Script& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    auto fail = [&](const std::string& why) {
        error = source + ":" + std::to_string(n) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++n;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#' || line.compare(first, 2, "//") == 0) continue;
        nlohmann::json j;
        try {
            j = nlohmann::json::parse(line);
        } catch (const nlohmann::json::exception& e) {
            return fail(std::string("not a JSON object: ") + e.what());
        }
        if (!j.is_object()) return fail("not a JSON object");
        if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long long>() < 0)
            return fail("\"frame\" must be a whole number from 0");
        std::uint64_t frame = j["frame"].get<std::uint64_t>();
        Action a{Action::Kind::Key, Vec2(0), "", n};
        // Screen pixels: finite numbers that fit a float.
        auto coordinate = [&](const char* k, float& out) {
            if (!j.contains(k) || !j[k].is_number()) return false;
            const double d = j[k].get<double>();
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                return false;
            out = static_cast<float>(d);
            return true;
        };
        auto xy = [&]() -> bool { return coordinate("x", a.pos.x) && coordinate("y", a.pos.y); };
        int kinds = int(j.contains("pointer")) + int(j.contains("press")) + int(j.contains("key")) +
                    int(j.contains("ad"));
        if (kinds != 1) return fail("an action has exactly one of \"pointer\", \"press\", \"key\", \"ad\"");
        if (j.contains("pointer")) {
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
            if (!j["key"].is_string() || j["key"].get<std::string>() != "Escape")
                return fail("unknown key (the game knows \"Escape\")");
            a.kind = Action::Kind::Key;
            a.name = "Escape";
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

std::uint64_t Script::lastFrame() const {
    std::uint64_t last = 0;
    if (!actions_.empty()) last = actions_.rbegin()->first;
    if (!pendingUp_.empty()) last = std::max(last, pendingUp_.rbegin()->first);
    return last;
}

bool Script::Apply(std::uint64_t frame, Host& host, std::string& error, InputGate* gate) {
    using Source = InputGate::Source;
    Input& in = host.scene().input();
    auto up = pendingUp_.find(frame);
    if (up != pendingUp_.end()) {
        in.PointerUp(up->second);
        pendingUp_.erase(up);
    }
    auto it = actions_.find(frame);
    if (it == actions_.end()) return true;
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
            if (gate)
                gate->Key(a.name);
            else
                in.KeyDown(a.name);
            break;
        case Action::Kind::Press: {
            GameObject* o = host.scene().Find(a.name);
            if (!o || !o->Get<UIElement>()) {
                error = "script line " + std::to_string(a.line) + ": no active UI element \"" + a.name +
                        "\" at frame " + std::to_string(frame);
                return false;
            }
            Vec4 r = ScreenRect(host.scene(), *o);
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
            AdOutcome o = a.name == "reward"  ? AdOutcome::Reward
                          : a.name == "close" ? AdOutcome::Close
                                              : AdOutcome::Fail;
            host.ads().Resolve(o);
            break;
        }
        }
    }
    actions_.erase(it);
    return true;
}

} // namespace fx
