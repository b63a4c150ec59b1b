// Local haptics: one log line and one count per play, by kind name.
#include "platform/core/Log.h"
#include "platform/services/Haptics.h"

#include <gtest/gtest.h>

namespace fx {
namespace {

// Plays each listed kind once on a local haptics object and checks the log text, then replays one
// kind and compares the object's own counts with the counter map it was given. The two tallies
// must agree, though the map's keys carry a "Haptics." prefix.
TEST(LocalHaptics, CountsAndLogsEachKind) {
    const std::pair<HapticKind, const char*> kinds[] = {
        {HapticKind::Selection, "Selection"},     {HapticKind::Success, "Success"},
        {HapticKind::Warning, "Warning"},         {HapticKind::Failure, "Failure"},
        {HapticKind::LightImpact, "LightImpact"}, {HapticKind::MediumImpact, "MediumImpact"},
        {HapticKind::HeavyImpact, "HeavyImpact"}, {HapticKind::RigidImpact, "RigidImpact"},
        {HapticKind::SoftImpact, "SoftImpact"},
    };
    CounterMap counters;
    LocalHaptics haptics(&counters);
    for (const auto& [kind, name] : kinds) {
        // Emptying the log first lets the size check prove that one play writes exactly one line.
        ClearRecentLog();
        haptics.Play(kind);
        ASSERT_EQ(RecentLog().size(), 1u) << name;
        EXPECT_EQ(RecentLog()[0], std::string("haptic: ") + name);
    }
    haptics.Play(HapticKind::HeavyImpact);
    haptics.Play(HapticKind::HeavyImpact);

    // Replaying a kind adds no entry: HeavyImpact has 1 play from the loop plus 2 here, so 3.
    EXPECT_EQ(haptics.counts().size(), std::size(kinds));
    EXPECT_EQ(haptics.counts().at("HeavyImpact"), 3);
    EXPECT_EQ(haptics.counts().at("Selection"), 1);
    EXPECT_EQ(counters.at("Haptics.HeavyImpact"), 3);
    EXPECT_EQ(counters.at("Haptics.SoftImpact"), 1);
}

} // namespace
} // namespace fx
