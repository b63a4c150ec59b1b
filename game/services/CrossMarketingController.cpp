/*
 * Carries the promotion list from remote configuration to its listeners: fetch, activate, then a
 * delayed call that reads, parses and hands out the value. Both deferred steps hold only a weak
 * reference to the lifetime token and check it before touching the controller, so a late answer
 * after destruction does nothing.
 */
#include "game/services/CrossMarketingController.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Platform.h"
#include "platform/services/RemoteConfig.h"
#include "platform/storage/PrefsStore.h"

#include <algorithm>

void AdsFetchedEvent::Unsubscribe(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
        listeners_.end());
}

void AdsFetchedEvent::Invoke(const std::optional<CrossMarketingAds>& ads) const {
    // Changes made by a listener count from the next Invoke: if the first one unsubscribes the
    // second, the second is still called this time.
    const auto copy = listeners_;
    for (const auto& l : copy)
        l.second(ads);
}

void CrossMarketingController::GetRemoteConfig() {
    fx::RemoteConfig* rc = scene().platform().remoteConfig;
    if (!rc) {
        if (!warnedNoService_) fx::LogWarning("CrossMarketingController: no remote configuration service");
        warnedNoService_ = true;
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    // Every start asks the server again (subject to the service's own throttling).
    rc->FetchAsync(1, [this, alive](fx::FetchStatus status, const std::string&) {
        if (auto a = alive.lock(); a && *a) FetchComplete(status);
    });
}

void CrossMarketingController::FetchComplete(fx::FetchStatus) {
    fx::RemoteConfig* rc = scene().platform().remoteConfig;
    if (!rc) return;
    // The status passed in is ignored; the service's own last status decides.
    switch (rc->LastFetchStatus()) {
    case fx::FetchStatus::Success: {
        rc->Activate();
        std::weak_ptr<bool> alive = alive_;
        scene().DelayedCall(0, [this, alive] {
            if (auto a = alive.lock(); a && *a) WriteValues();
        });
        break;
    }
    case fx::FetchStatus::Failure:
        fx::Log("CrossMarketingController: fetch failed: " + rc->LastFailureReason());
        break;
    case fx::FetchStatus::Pending:
        break;
    }
}

void CrossMarketingController::WriteValues() {
    fx::RemoteConfig* rc = scene().platform().remoteConfig;
    if (!rc) return;
    JsonToInvoke(rc->GetString(ConfigName));
}

void CrossMarketingController::JsonToInvoke(const std::string& json) {
    std::optional<CrossMarketingAds> ads;
    // Blank text and null pass this check with no list, so listeners are still called and can hide
    // the strip.
    if (!ParseCrossMarketingAds(json, ads)) {
        fx::LogWarning("CrossMarketingController: the value of " + ConfigName + " is not a promotion list");
        return;
    }
    if (!onAdsFetchedCallback.empty()) onAdsFetchedCallback.Invoke(ads);
    // Stores the raw text, after the listeners have run; a rejected value never replaces the
    // stored one.
    if (fx::PrefsStore* prefs = scene().platform().prefs) prefs->SetString("CrossMarketingController", json);
}
