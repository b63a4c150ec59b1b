#pragma once
// Fetches the cross-promotion list from remote configuration once per start and hands the parsed
// list to its listeners (the strip's CrossMarketingUIController on the same object).
#include "game/services/CrossMarketingAds.h"
#include "platform/core/Behaviour.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fx {
enum class FetchStatus;
}

/// Listeners of a parsed list; the list is empty when the remote value was empty.
class AdsFetchedEvent {
  public:
    using Listener = std::function<void(const std::optional<CrossMarketingAds>& ads)>;
    /// Adds a listener; the id unsubscribes it.
    int Subscribe(Listener l) {
        listeners_.emplace_back(++lastId_, std::move(l));
        return lastId_;
    }
    /// Removes the listener with that id (nothing happens for an unknown id).
    void Unsubscribe(int id);
    bool empty() const { return listeners_.empty(); }
    /// Calls every listener in subscription order (on a copy, so a listener may unsubscribe).
    void Invoke(const std::optional<CrossMarketingAds>& ads) const;

  private:
    int lastId_ = 0;
    std::vector<std::pair<int, Listener>> listeners_;
};

class CrossMarketingController : public fx::BehaviourT<CrossMarketingController> {
  public:
    FX_BEHAVIOUR(CrossMarketingController);

    CrossMarketingController() = default;
    // A copy (Instantiate) gets no listeners and its own lifetime token.
    CrossMarketingController(const CrossMarketingController& o)
        : fx::BehaviourT<CrossMarketingController>(o), ConfigName(o.ConfigName) {}
    ~CrossMarketingController() override { *alive_ = false; }

    std::string ConfigName = "CrossMarketing";
    AdsFetchedEvent onAdsFetchedCallback;

    template <class V> void Reflect(V& v) { v("ConfigName", ConfigName); }

    /// Starts the remote fetch (1 s cache expiration); the list reaches the listeners later.
    void GetRemoteConfig();
    /// The same as GetRemoteConfig.
    void AfterDependencies() { GetRemoteConfig(); }
    /// Continuation of the fetch, on the main thread: activates and schedules WriteValues on success.
    void FetchComplete(fx::FetchStatus status);
    /// Reads the value under ConfigName and passes it to JsonToInvoke.
    void WriteValues();
    /// Parses `json`, notifies the listeners and stores the text; invalid JSON does neither.
    void JsonToInvoke(const std::string& json);

  private:
    // Fetch and delayed-call continuations check this, as they may outlive the behaviour.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool warnedNoService_ = false;
};
