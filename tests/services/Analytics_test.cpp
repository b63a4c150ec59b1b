// The analytics log: JSON lines in the data folder, only while collection is on.
#include "platform/services/Analytics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fx {
namespace {

namespace fs = std::filesystem;

// Parses each line as a document of its own: a line that is not whole JSON makes parse throw,
// which fails the test. A path that cannot be opened gives an empty vector, so the caller checks
// the size before it indexes.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(LocalAnalytics, AppendsJsonLinesWhileCollecting) {
    // The process id keeps two runs at the same time apart. The log gets a nested folder and the
    // parent is removed first, so the constructor has both levels to create.
    const fs::path dir = fs::temp_directory_path() / ("fx_analytics_" + std::to_string(getpid())) / "data";
    fs::remove_all(dir.parent_path());
    // Both log objects below count into this one map, so the totals at the end cover the two runs
    // together.
    CounterMap counters;
    {
        LocalAnalytics analytics(dir.string(), &counters); // creates the folder
        analytics.LogAdImpression("CrossMarketingShow", "Linux", "too early");
        analytics.SetCollectionEnabled(true);
        analytics.LogAdImpression("CrossMarketingShow", "Linux", "Blast \"Run\"");
        analytics.LogEvent("level_end", {{"won", "1"}});
        analytics.SetCollectionEnabled(false);
        analytics.LogEvent("after", {});
        // Four calls were made, but "too early" came before collection was switched on and "after"
        // came once it was off. Those two are the dropped ones counted below.
        EXPECT_EQ(analytics.lines().size(), 2u);
    }
    {
        LocalAnalytics again(dir.string(), &counters); // a later run appends
        again.SetCollectionEnabled(true);
        again.LogAdImpression("CrossMarketingClick", "Linux", "Blast \"Run\"");
    }
    auto lines = ReadLines((dir / "analytics.jsonl").string());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "ad_impression");
    EXPECT_EQ(lines[0]["params"], (nlohmann::json{{"ad_source", "CrossMarketingShow"},
                                                  {"ad_platform", "Linux"},
                                                  {"ad_unit_name", "Blast \"Run\""}}));
    EXPECT_TRUE(lines[0]["time"].is_number_integer());
    EXPECT_EQ(lines[1]["event"], "level_end");
    EXPECT_EQ(lines[1]["params"]["won"], "1");
    EXPECT_EQ(lines[2]["params"]["ad_source"], "CrossMarketingClick");
    // One impression from the first object and one from the second.
    EXPECT_EQ(counters["Analytics.ad_impression"], 2);
    EXPECT_EQ(counters["Analytics.Dropped"], 2);
    fs::remove_all(dir.parent_path());
}

} // namespace
} // namespace fx
