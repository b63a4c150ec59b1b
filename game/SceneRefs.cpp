/*
 * Guards the game's use of scene references, so that a broken handle costs one skipped step and
 * one log line, not a crash. The lookups resolve the handle, fetch the component from the object
 * and pass null on; the setters sit on top of them and act only on a non-null result. Warnings go
 * through WarnMissing, which is why callers hand down an owner and a field name. The two number
 * helpers fall back to 0 in the same spirit.
 */
#include "game/SceneRefs.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/services/Platform.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"

#include <charconv>
#include <cmath>

namespace game {

void WarnMissing(std::string_view owner, std::string_view field) {
    // Once per game: the key is the line itself.
    const std::string line = std::string(owner) + ": missing " + std::string(field);
    fx::LogWarningOnce(line, line);
}

void SetActive(const fx::Obj& o, bool on, std::string_view owner, std::string_view field) {
    if (fx::GameObject* g = o.get())
        g->SetActive(on);
    else
        WarnMissing(owner, field);
}

// A dead handle and an object without the element end in the same null and the same warning, so
// callers need one check only.
fx::UIElement* UiOf(const fx::Obj& o, std::string_view owner, std::string_view field) {
    fx::GameObject* g = o.get();
    fx::UIElement* e = g ? g->Get<fx::UIElement>() : nullptr;
    if (!e) WarnMissing(owner, field);
    return e;
}

void SetText(const fx::Obj& o, const std::string& text, std::string_view owner, std::string_view field) {
    if (fx::UIElement* e = UiOf(o, owner, field)) e->SetText(text);
}

int ReadNumber(const fx::Obj& o, std::string_view owner, std::string_view field) {
    fx::UIElement* e = UiOf(o, owner, field);
    if (!e) return 0;
    const std::string& t = e->text.text;
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // A full match is required: "12" gives 12, but "12a" stops at the "a" and gives 0. An empty
    // text or a number past int arrives here as an error code.
    if (ec != std::errc() || end != t.data() + t.size()) return 0;
    return v;
}

void PlaySound(const fx::Obj& o, std::string_view owner, std::string_view field) {
    fx::GameObject* g = o.get();
    fx::AudioSource* s = g ? g->Get<fx::AudioSource>() : nullptr;
    if (s)
        s->Play();
    else
        WarnMissing(owner, field);
}

fx::Animator* AnimOf(const fx::Obj& o) {
    fx::GameObject* g = o.get();
    return g ? g->Get<fx::Animator>() : nullptr;
}

fx::Animator* AnimOf(const fx::Obj& o, std::string_view owner, std::string_view field) {
    fx::Animator* a = AnimOf(o);
    if (!a) WarnMissing(owner, field);
    return a;
}

void SetAnimBool(const fx::Obj& anim, const char* name, bool on, std::string_view owner,
                 std::string_view field) {
    if (fx::Animator* a = AnimOf(anim, owner, field)) a->SetBool(name, on);
}

void SetLayerWeight(const fx::Obj& anim, int layer, float weight, std::string_view owner,
                    std::string_view field) {
    if (fx::Animator* a = AnimOf(anim, owner, field)) a->SetLayerWeight(layer, weight);
}

void StoreInt(fx::Scene& scene, const char* key, int value, std::string_view owner) {
    fx::Platform* p = scene.platformOrNull();
    if (p && p->prefs)
        p->prefs->SetInt(key, value);
    else
        WarnMissing(owner, "prefs store");
}

// Unlike StoreInt this stays silent, so the caller must handle null itself.
fx::PrefsStore* Prefs(fx::Scene& scene) {
    fx::Platform* p = scene.platformOrNull();
    return p ? p->prefs : nullptr;
}

std::string FormatNumber(float v) {
    if (!std::isfinite(v)) return "0";
    // Fixed notation with the fewest digits that read back as the same float.
    char buf[64];
    // 64 characters hold any finite float in this form: the largest has 39 digits before the
    // point, and the smallest about 45 places after it.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    std::string s(buf, r.ptr);
    // Negative zero is finite and prints as "-0", so it is folded into plain zero here.
    return s == "-0" ? "0" : s;
}

} // namespace game
