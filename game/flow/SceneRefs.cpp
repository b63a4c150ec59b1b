/*
 * Guards operations on scene references: each helper resolves the object, and its component where
 * needed, then acts or logs one warning. FormatNumber stands apart and only turns floats into
 * text.
 */
#include "game/flow/SceneRefs.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/UIElement.h"

#include <charconv>
#include <cmath>
#include <set>

namespace flow {

void WarnMissing(const std::string& what) {
    // The set lives as long as the program, so a name warned about once stays silent across scene
    // changes too.
    static std::set<std::string> warned;
    if (warned.insert(what).second) fx::LogWarning("missing reference: " + what);
}

void Show(const fx::Obj& o, bool on, const char* what) {
    if (fx::GameObject* g = o.get())
        g->SetActive(on);
    else
        WarnMissing(what);
}

void SetText(const fx::Obj& o, const std::string& text, const char* what) {
    fx::GameObject* g = o.get();
    // A null object and one without a UI element end in the same warning.
    fx::UIElement* e = g ? g->Get<fx::UIElement>() : nullptr;
    if (e)
        e->SetText(text);
    else
        WarnMissing(std::string(what) + " (UI text)");
}

void PlaySound(const fx::Obj& o, const char* what) {
    fx::GameObject* g = o.get();
    fx::AudioSource* a = g ? g->Get<fx::AudioSource>() : nullptr;
    if (a)
        a->Play();
    else
        WarnMissing(std::string(what) + " (audio source)");
}

std::string FormatNumber(float v) {
    if (!std::isfinite(v)) return "0";
    // Fixed notation with the fewest digits that read back as the same float.
    char buf[64];
    // 64 characters suffice: the largest float needs 39 digits in fixed notation.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    std::string s(buf, r.ptr);
    // Negative zero prints as "-0", so it is folded into "0".
    return s == "-0" ? "0" : s;
}

} // namespace flow
