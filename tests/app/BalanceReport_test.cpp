// The balance report's arithmetic on small hand-made runs: reading the simulator's castle lines,
// the sums per level and per seed, the targets' verdicts and what the chart shows.
#include "app/BalanceReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace app::balance;

// A table of lines against the fields expected from them. A row with `ok` false checks only that
// the parser refuses the line; its remaining values are fillers that are never compared.
TEST(BalanceReport, ReadsTheSimulatorsCastleLines) {
    struct Case {
        const char* line;
        bool ok;
        int baseLevel, level, eggs, runUp, startEggs;
        Result result;
        long long screenFrame;
    };
    // `screenFrame` is the last of the four numbers after `frames`, so 35193 36872 37148 37480
    // gives 37480. A line without `startEggs` must yield -1, which keeps "not known" apart from a
    // real count of 0. The refused rows include one with no result, one with an unknown result
    // word, one with two frame numbers instead of four, one at level 0 and one whose castle number
    // is not a number.
    const Case cases[] = {
        // Today's line, with the start eggs and the blast's lane.
        {"castle 13 level 4 castleLevel 0 parts 12 eggsAtBlast 6 power 2000 killed 7 runUpLoss 2 result "
         "notCleared "
         "frames 35193 36872 37148 37480 startEggs 8 blastX -1.10",
         true, 13, 4, 6, 2, 8, Result::NotCleared, 37480},
        // An older simulator's line: no start eggs.
        {"castle 5 level 2 castleLevel 0 parts 5 eggsAtBlast 13 power 2000 killed 5 runUpLoss 0 result won "
         "frames "
         "9704 11931 12207 12722",
         true, 5, 2, 13, 0, -1, Result::Won, 12722},
        // A death on the track never reached the blast.
        {"castle 13 level 4 castleLevel 0 parts 12 eggsAtBlast -1 power 0 killed 0 runUpLoss 0 result died "
         "frames "
         "30844 0 0 33144",
         true, 13, 4, -1, 0, -1, Result::Died, 33144},
        // Not castle lines, or broken ones.
        {"autoplay: 216000 frames, castles played 82, won 37", false, 0, 0, 0, 0, 0, Result::Won, 0},
        {"castle 13 level 4 parts 12 eggsAtBlast 6 frames 1 2 3 4", false, 0, 0, 0, 0, 0, Result::Won, 0},
        {"castle 13 level 4 result lost frames 1 2 3 4", false, 0, 0, 0, 0, 0, Result::Won, 0},
        {"castle 13 level 4 result won frames 1 2", false, 0, 0, 0, 0, 0, Result::Won, 0},
        {"castle 13 level 0 result won frames 1 2 3 4", false, 0, 0, 0, 0, 0, Result::Won, 0},
        {"castle x level 4 result won frames 1 2 3 4", false, 0, 0, 0, 0, 0, Result::Won, 0},
        {"", false, 0, 0, 0, 0, 0, Result::Won, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Castle got;
        // A wrong verdict ends the whole test here, not just this row, because the field checks
        // below mean nothing when the parse went the other way.
        ASSERT_EQ(ParseCastleLine(c.line, got), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(got.baseLevel, c.baseLevel);
        EXPECT_EQ(got.level, c.level);
        EXPECT_EQ(got.eggsAtBlast, c.eggs);
        EXPECT_EQ(got.runUpLoss, c.runUp);
        EXPECT_EQ(got.startEggs, c.startEggs);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.screenFrame, c.screenFrame);
    }
    // The accepted line comes first and its value is checked at once, so the test does not depend
    // on what a refused line leaves in `frames`.
    std::int64_t frames = 0;
    EXPECT_TRUE(ParseAutoplayLine("autoplay: 216000 frames, castles played 82, won 37", frames));
    EXPECT_EQ(frames, 216000);
    EXPECT_FALSE(ParseAutoplayLine("castle 1 level 1 result won frames 1 2 3 4", frames));
}

// The inputs are unsorted on purpose: 9 1 5 must be ordered before the middle is taken. An even
// count averages the two middle values without integer truncation, so 1 7 8 15 gives 7.5, and an
// empty list gives 0.
TEST(BalanceReport, MedianOfOddEvenAndNone) {
    EXPECT_EQ(Median({}), 0);
    EXPECT_EQ(Median({7}), 7);
    EXPECT_EQ(Median({9, 1, 5}), 5);
    EXPECT_EQ(Median({8, 7, 1, 15}), 7.5);
}

// Builds one castle attempt for the tests below. Pass -1 for `eggs` when the run never got to the
// blast; `startEggs` left at -1 means the line did not tell. Fields not set here keep the defaults
// of `Castle`.
Castle Attempt(int baseLevel, int level, Result r, int eggs, int runUp = 0, int startEggs = -1) {
    Castle c;
    c.baseLevel = baseLevel;
    c.level = level;
    c.result = r;
    c.eggsAtBlast = eggs;
    c.runUpLoss = runUp;
    c.startEggs = startEggs;
    return c;
}

TEST(BalanceReport, SumsPerLevelAndPerSeed) {
    // Seed 1 clears level 1 and dies twice and fails once on level 2; seed 2 never leaves level 1.
    SeedRun a{1,
              {Attempt(1, 1, Result::Won, 4, 0, 3), Attempt(2, 1, Result::Won, 6, 2, 3),
               Attempt(5, 2, Result::Died, -1, 0, 5), Attempt(5, 2, Result::NotCleared, 3, 1, 5),
               Attempt(5, 2, Result::Died, -1, 0, 5), Attempt(5, 2, Result::Won, 10, 3, 6)},
              true,
              ""};
    SeedRun b{2,
              {Attempt(1, 1, Result::NotCleared, 1, 0, 3), Attempt(1, 1, Result::Won, 9, 1, 3)},
              false,
              "signal 11"};
    // Levels are pooled over the seeds: level 1 gets two attempts from each. Seed 2 did not
    // finish, yet its castles count in the level sums like the others.
    const Summary s = Summarize({a, b});
    // Must be an ASSERT, since the rows are indexed right after it.
    ASSERT_EQ(s.levels.size(), 2u);
    const LevelRow& one = s.levels[0];
    EXPECT_EQ(one.level, 1);
    EXPECT_EQ(one.seedsReached, 2);
    EXPECT_EQ(one.attempts, 4);
    EXPECT_EQ(one.wins, 3);
    EXPECT_DOUBLE_EQ(one.winRate(), 0.75);
    EXPECT_EQ(one.deaths, 0);
    EXPECT_EQ(one.notCleared, 1);
    EXPECT_EQ(one.blasts, 4);
    EXPECT_DOUBLE_EQ(one.eggsMedian, 5); // 1 4 6 9
    EXPECT_EQ(one.eggsMin, 1);
    EXPECT_EQ(one.eggsMax, 9);
    // The four blasts lost 0, 2, 0 and 1, so 3 / 4.
    EXPECT_DOUBLE_EQ(one.runUpLossMean, 0.75);
    EXPECT_EQ(one.runUpLossMax, 2);
    EXPECT_DOUBLE_EQ(one.startEggsMean, 3);
    const LevelRow& two = s.levels[1];
    EXPECT_EQ(two.seedsReached, 1);
    EXPECT_EQ(two.attempts, 4);
    EXPECT_EQ(two.wins, 1);
    EXPECT_EQ(two.deaths, 2);
    EXPECT_EQ(two.notCleared, 1);
    EXPECT_EQ(two.blasts, 2) << "the deaths never reached the blast";
    EXPECT_DOUBLE_EQ(two.eggsMedian, 6.5); // 3 10
    // Averaged over the two blasts only, (1 + 3) / 2; dividing by all four attempts would give 1.
    EXPECT_DOUBLE_EQ(two.runUpLossMean, 2);
    // Unlike the run-up loss, the start eggs count for deaths too: (5 + 5 + 5 + 6) / 4.
    EXPECT_DOUBLE_EQ(two.startEggsMean, 5.25);
    ASSERT_EQ(s.seeds.size(), 2u);
    EXPECT_EQ(s.seeds[0].played, 6);
    EXPECT_EQ(s.seeds[0].won, 3);
    EXPECT_EQ(s.seeds[0].highestLevel, 2);
    // The highest `baseLevel` among the seed's attempts, not a count of castles.
    EXPECT_EQ(s.seeds[0].highestCastle, 5);
    EXPECT_EQ(s.seeds[1].highestLevel, 1);
    EXPECT_FALSE(s.seeds[1].finished);

    const std::string md = Markdown(s, {"fendrix", "", "", 600});
    EXPECT_NE(md.find("| 1 | 2 | 4 | 3 | 75% | 0 | 1 | 5 | 1-9 | 0.75 | 2 | 3.0 |"), std::string::npos) << md;
    // The mean of 5.25 start eggs is printed with one decimal as 5.2, while the run-up loss keeps
    // two.
    EXPECT_NE(md.find("| 2 | 1 | 4 | 1 | 25% | 2 | 1 | 6.5 | 3-10 | 2.00 | 3 | 5.2 |"), std::string::npos)
        << md;
    EXPECT_NE(md.find("| 2 | 2 | 1 | 1 | 1 | FAILED: signal 11 |"), std::string::npos) << md;
}

/// One seed's attempts at a level: `attempts` castles of which the first `wins` are won.
std::vector<Castle> Level(int level, int attempts, int wins) {
    std::vector<Castle> out;
    // The castle number is the first of its level at four castles a level: level 1 gives 1, level
    // 2 gives 5, level 4 gives 13. If `wins` exceeds `attempts`, all of them are won.
    for (int i = 0; i < attempts; ++i)
        out.push_back(Attempt(4 * (level - 1) + 1, level, i < wins ? Result::Won : Result::NotCleared, 5));
    return out;
}

// Runs the whole path from castles to report text and returns it from the targets' heading on, so
// a match in the tables above cannot satisfy a check. The nesting is seed, then level, then
// attempts; seeds are numbered from 1 and all count as finished.
std::string Targets(const std::vector<std::vector<std::vector<Castle>>>& seedsLevels) {
    std::vector<SeedRun> runs;
    std::uint64_t seed = 1;
    for (const auto& levels : seedsLevels) {
        SeedRun r{seed++, {}, true, ""};
        for (const auto& l : levels)
            r.castles.insert(r.castles.end(), l.begin(), l.end());
        runs.push_back(r);
    }
    const std::string md = Markdown(Summarize(runs), {"fendrix", "", "", 600});
    // Without the heading `find` returns `npos` and `substr` throws, which fails the test.
    return md.substr(md.find("## Targets"));
}

TEST(BalanceReport, TheCurvesTargetsAreJudgedOnWhatTheSeedsReached) {
    // Four seeds: levels 1-3 easy, level 4 a wall; two seeds go on to level 8, one of them to 9.
    std::vector<std::vector<Castle>> full{Level(1, 4, 4), Level(2, 4, 4), Level(3, 5, 4), Level(4, 10, 3),
                                          Level(5, 10, 4)};
    auto longer = full;
    for (int l = 6; l <= 8; ++l)
        longer.push_back(Level(l, 4, 4));
    auto longest = longer;
    longest.push_back(Level(9, 2, 0)); // the hour ran out here
    {
        const std::string t = Targets({full, full, longer, longest});
        EXPECT_NE(
            t.find("Levels 1-3 at least 85% per attempt: NOT MET (level 1 100%, level 2 100%, level 3 80%)"),
            std::string::npos)
            << t;
        // Level 4 wins 3 of 10, exactly the bound, and that is enough.
        EXPECT_NE(t.find("Every level reached at least 30%: met"), std::string::npos) << t;
        EXPECT_NE(t.find("(not judged, reached by fewer than half of the seeds: level 9)"), std::string::npos)
            << t;
        // Half of level 3's 80% is 40%, and level 4 has only 30%.
        EXPECT_NE(
            t.find(
                "No level under half the win rate of the level before it: NOT MET (level 4 30% after 80%)"),
            std::string::npos)
            << t;
        // Exactly half of the seeds is not "most", although half is enough for a level to be
        // judged.
        EXPECT_NE(t.find("Level 8 reached on most seeds: NOT MET (2 of 4)"), std::string::npos) << t;
    }
    {
        // Level 3 eased, level 5 too hard; three seeds get to level 8 and two to level 9, which is
        // judged now.
        for (auto* seed : {&full, &longer, &longest}) {
            (*seed)[2] = Level(3, 4, 4);
            (*seed)[4] = Level(5, 16, 4);
        }
        // Level 5 now wins 4 of 16. Its 25% misses the 30% floor but is more than half of level
        // 4's 30%, so it shows up under one target and not under the other.
        const std::string t = Targets({full, longer, longest, longest});
        EXPECT_NE(t.find("Levels 1-3 at least 85% per attempt: met"), std::string::npos) << t;
        EXPECT_NE(t.find("Every level reached at least 30%: NOT MET (level 5 25%, level 9 0%)"),
                  std::string::npos)
            << t;
        EXPECT_EQ(t.find("not judged"), std::string::npos) << t;
        EXPECT_NE(t.find("NOT MET (level 4 30% after 100%, level 9 0% after 100%)"), std::string::npos) << t;
        EXPECT_NE(t.find("Level 8 reached on most seeds: met (3 of 4)"), std::string::npos) << t;
    }
}

TEST(BalanceReport, TheChartShowsEachLevelsRateAndEggs) {
    SeedRun a{1,
              {Attempt(1, 1, Result::Won, 3), Attempt(2, 1, Result::Won, 6),
               Attempt(5, 2, Result::NotCleared, 2), Attempt(5, 2, Result::Won, 12),
               Attempt(6, 2, Result::Died, -1)},
              true,
              ""};
    SeedRun b{2, {Attempt(1, 1, Result::Won, 4)}, true, ""};
    const std::string svg = Svg(Summarize({a, b}), {"fendrix", "content", "", 600});
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the tag.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("<title>level 1: 3 of 3 won</title>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<title>level 2: 1 of 3 won</title>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<title>level 1: median 4 eggs (3-6)</title>"), std::string::npos) << svg;
    // The death counts as an attempt but not in the eggs: 2 and 12 give the median 7. Taking its
    // -1 as a value would make the median 2 and the range start at -1.
    EXPECT_NE(svg.find("<title>level 2: median 7 eggs (2-12)</title>"), std::string::npos) << svg;
    // Level 2 was reached by one seed of two: judged, drawn full.
    EXPECT_EQ(svg.find("fill-opacity=\"0.25\""), std::string::npos);
}

} // namespace
