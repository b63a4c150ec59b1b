/*
 * Polls the preferences store until it reports a save problem, then shows the notice and stops
 * polling.
 */
#include "game/flow/SaveNotice.h"

#include "game/SceneRefs.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"

namespace {
constexpr const char* kWho = "SaveNotice";
}

void SaveNotice::Start() {
    // Clears the reflected flag first; left true, it would make Update return early.
    Show(false);
    Update();
}

void SaveNotice::Update() {
    // Once shown, the notice stays, even if the problem clears.
    if (shown) return;
    const fx::PrefsStore* prefs = game::Prefs(scene());
    if (prefs && !prefs->saveProblem().empty()) Show(true);
}

void SaveNotice::Show(bool on) {
    shown = on;
    if (auto* e = gameObject()->Get<fx::UIElement>()) {
        e->hasText = true;
        e->SetText(on ? notice : "");
    } else {
        game::WarnMissing(kWho, "UI element");
    }
}
