#pragma once
// The balance report of `fendrix balance`: the castle lines of many autoplay runs (`fendrix sim
// --autoplay --castles`), summed per level into a table (balance.md) and a chart (balance.svg) of
// the win rate and the eggs at the blast, for a designer tuning the content's difficulty curve.
// Plain standard C++, so that the report can be checked without running the game.
#include <cstdint>
#include <string>
#include <vector>

namespace app::balance {

enum class Result { Won, Died, NotCleared };

/// One castle as the simulator's `--castles` line gives it.
struct Castle {
    int baseLevel = 0, level = 0, castleLevel = 0, parts = 0;
    int eggsAtBlast = -1; // -1: the run ended before the blast
    double power = 0;
    int killed = 0, runUpLoss = 0;
    Result result = Result::Died;
    std::int64_t screenFrame = 0; // the frame the end screen came up
    int startEggs = -1;           // -1: the line does not say (an older simulator)
};

/// Reads one `castle ...` line ("key value" pairs, `frames` followed by four numbers); false for any
/// other line or a line missing a key the report needs.
bool ParseCastleLine(const std::string& line, Castle& out);

/// The simulator's closing line "autoplay: N frames, castles played P, won W": the frames run.
bool ParseAutoplayLine(const std::string& line, std::int64_t& frames);

/// One seed's run.
struct SeedRun {
    std::uint64_t seed = 0;
    std::vector<Castle> castles;
    bool finished = false; // the simulator exited normally and printed its closing line
    std::string error;     // why not, when it did not
};

/// One level, over every seed.
struct LevelRow {
    int level = 0;
    int seedsReached = 0;
    int attempts = 0, wins = 0, deaths = 0, notCleared = 0;
    int blasts = 0;        // attempts that reached the blast
    double eggsMedian = 0; // of the eggs at the blast (valid when blasts > 0)
    int eggsMin = 0, eggsMax = 0;
    double runUpLossMean = 0; // eggs lost in the run-up, per blast
    int runUpLossMax = 0;
    double startEggsMean = -1; // eggs at the start, per attempt (-1: not known)
    double winRate() const { return attempts ? static_cast<double>(wins) / attempts : 0; }
};

/// Whether a level's rate says something about the content: at least half of the seeds reached it
/// (the last level of a run is cut off by the frames, often after an attempt or two).
bool Judged(const LevelRow& level, std::size_t seeds);

/// One seed in brief.
struct SeedRow {
    std::uint64_t seed = 0;
    int played = 0, won = 0, highestLevel = 0, highestCastle = 0;
    bool finished = false;
    std::string error;
};

struct Summary {
    std::vector<LevelRow> levels; // level 1 up to the highest any seed reached
    std::vector<SeedRow> seeds;
};

/// The median of whole numbers (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<int> values);

Summary Summarize(const std::vector<SeedRun>& runs);

/// What the report's header says about the runs.
struct RunInfo {
    std::string binary, content, prefs;
    std::int64_t frames = 0;
};

/// balance.md: the table per level, the seeds, and the targets of the curve with whether they hold.
std::string Markdown(const Summary& s, const RunInfo& info);

/// balance.svg: win rate per attempt (bars) and eggs at the blast (median and range) by level.
std::string Svg(const Summary& s, const RunInfo& info);

} // namespace app::balance
