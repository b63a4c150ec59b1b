#pragma once
// Small guarded operations on the scene references the content promised (objects, UI texts, sounds,
// animators). A missing reference is a content mistake: it is logged once per owner and field and
// the step is skipped, so a broken scene never crashes the game.
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Scene.h"

#include <string>
#include <string_view>

namespace fx {
class Animator;
class PrefsStore;
class UIElement;
} // namespace fx

namespace game {

/// Logs "<owner>: missing <field>" the first time it is reported for that owner and field in this
/// game (the game whose start or frame is running: fx::LogWarningOnce).
void WarnMissing(std::string_view owner, std::string_view field);

/// Shows or hides the object; a missing one is warned about.
void SetActive(const fx::Obj& o, bool on, std::string_view owner, std::string_view field);
/// The object's UI element, or nullptr (warned) when the object or its element is missing.
fx::UIElement* UiOf(const fx::Obj& o, std::string_view owner, std::string_view field);
/// Sets the text of the object's UI element.
void SetText(const fx::Obj& o, const std::string& text, std::string_view owner, std::string_view field);
/// The whole text of the object's UI element as a decimal integer; anything else (a prefix, an
/// empty text, a number past int) reads as 0, and a missing element (warned) as well.
int ReadNumber(const fx::Obj& o, std::string_view owner, std::string_view field);
/// Plays the object's audio source from its start.
void PlaySound(const fx::Obj& o, std::string_view owner, std::string_view field);

/// The object's animator, or nullptr; says nothing, for callers that report in their own words.
fx::Animator* AnimOf(const fx::Obj& o);
/// The object's animator, or nullptr (warned) when the object or its animator is missing.
fx::Animator* AnimOf(const fx::Obj& o, std::string_view owner, std::string_view field);
/// Sets a bool parameter of the object's animator.
void SetAnimBool(const fx::Obj& anim, const char* name, bool on, std::string_view owner,
                 std::string_view field);
/// Sets the weight (0..1) of one layer of the object's animator.
void SetLayerWeight(const fx::Obj& anim, int layer, float weight, std::string_view owner,
                    std::string_view field);

/// Stores an int in the player's saved settings; without a store (a bare test scene) it is skipped.
void StoreInt(fx::Scene& scene, const char* key, int value, std::string_view owner);
/// The player's saved settings, or nullptr in a bare test scene (for fx::PrefsBatch).
fx::PrefsStore* Prefs(fx::Scene& scene);

/// A float in its shortest plain form: 1 -> "1", 400 -> "400", 1.5 -> "1.5" (never an exponent).
std::string FormatNumber(float v);

/// The behaviour of type T on the scene object named `objectName`, or nullptr when either is
/// missing (the caller decides whether that deserves a warning).
template <class T> T* FindBehaviour(fx::Scene& scene, const std::string& objectName) {
    fx::GameObject* o = scene.Find(objectName);
    return o ? o->GetBehaviour<T>() : nullptr;
}

} // namespace game
