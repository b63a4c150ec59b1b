#pragma once
// Small guarded operations on scene references the content promised (UI elements, sounds,
// objects). A missing reference is a content mistake: it is logged once by name and the operation
// is skipped, so a broken scene never crashes the game.
#include "platform/core/Handle.h"

#include <string>

namespace flow {

/// Logs "missing reference: <what>" the first time it is reported for that name.
void WarnMissing(const std::string& what);
/// Shows or hides the object; `what` names the reference for the warning.
void Show(const fx::Obj& o, bool on, const char* what);
/// Sets the text of a UI element.
void SetText(const fx::Obj& o, const std::string& text, const char* what);
/// Plays the object's audio source from its start.
void PlaySound(const fx::Obj& o, const char* what);
/// A float in its shortest plain form: 1 -> "1", 400 -> "400", 1.5 -> "1.5" (never an exponent).
std::string FormatNumber(float v);

} // namespace flow
