#include "platform/services/Analytics.h"

#include "platform/core/Log.h"
#include "platform/storage/DataDir.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

namespace fx {

namespace {
// Lines kept in memory for the dump; the file keeps them all.
constexpr size_t kKeepLines = 500;
} // namespace

LocalAnalytics::LocalAnalytics(std::string dataDir, CounterMap* counters)
    : path_(dataDir.empty() ? std::string() : dataDir + "/analytics.jsonl"), counters_(counters) {
    // No data folder (the simulator's default): events are counted, not written.
    if (!path_.empty()) EnsureDir(dataDir);
}

void LocalAnalytics::LogAdImpression(const std::string& adSource, const std::string& adPlatform,
                                     const std::string& adUnitName) {
    LogEvent("ad_impression",
             {{"ad_source", adSource}, {"ad_platform", adPlatform}, {"ad_unit_name", adUnitName}});
}

void LocalAnalytics::LogEvent(const std::string& name, const std::map<std::string, std::string>& params) {
    if (!enabled_) {
        Count(counters_, "Analytics.Dropped");
        return;
    }
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    // Invalid UTF-8 from a remote name is replaced rather than thrown on.
    std::string line = nlohmann::json{{"time", ms}, {"event", name}, {"params", params}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!path_.empty()) {
        std::ofstream out(path_, std::ios::app | std::ios::binary);
        out << line << '\n';
        if (!out) LogWarning("analytics: cannot append to " + path_);
    }
    lines_.push_back(line);
    if (lines_.size() > kKeepLines) lines_.erase(lines_.begin());
    Count(counters_, "Analytics." + name);
}

} // namespace fx
