#pragma once
// Analytics: a collection switch, the predefined ad-impression event and free events.
#include "platform/core/CallbackQueue.h"

#include <map>
#include <string>
#include <vector>

namespace fx {

class Analytics {
  public:
    virtual ~Analytics() = default;
    /// Events are recorded only while collection is on.
    virtual void SetCollectionEnabled(bool enabled) = 0;
    /// The predefined "ad_impression" event with its ad source, ad platform and ad unit name.
    virtual void LogAdImpression(const std::string& adSource, const std::string& adPlatform,
                                 const std::string& adUnitName) = 0;
    /// A named event with text parameters.
    virtual void LogEvent(const std::string& name, const std::map<std::string, std::string>& params) = 0;
};

/// Appends one JSON line per event to `<dataDir>/analytics.jsonl`:
/// {"time": <ms since epoch>, "event": "ad_impression", "params": {"ad_source": ..., ...}}.
/// Collection starts off, as the game switches it on once its services are up; events logged
/// before that are dropped (and counted as "Analytics.Dropped").
class LocalAnalytics : public Analytics {
  public:
    /// `counters` (optional) gets "Analytics.<event>" per recorded event.
    explicit LocalAnalytics(std::string dataDir, CounterMap* counters = nullptr);
    void SetCollectionEnabled(bool enabled) override { enabled_ = enabled; }
    void LogAdImpression(const std::string& adSource, const std::string& adPlatform,
                         const std::string& adUnitName) override;
    void LogEvent(const std::string& name, const std::map<std::string, std::string>& params) override;

    bool collectionEnabled() const { return enabled_; }
    /// The latest lines written by this instance (up to 500), oldest first.
    const std::vector<std::string>& lines() const { return lines_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    CounterMap* counters_;
    bool enabled_ = false;
    std::vector<std::string> lines_;
};

} // namespace fx
